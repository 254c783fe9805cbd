/*
 * Runs Pillow inside the process: the constructor starts the Python interpreter and defines two
 * functions in its main module, and Load and FastOctree call them by name. Pictures live in a
 * Python dictionary between calls, so a name must be loaded before it is reduced, and the
 * destructor ends the interpreter and the dictionary with it. Failures on the Python side come
 * back as std::runtime_error.
 */
#include "PillowPeer.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <stdexcept>

namespace {

constexpr const char* PeerCode = R"(
from PIL import Image
pictures = {}
def load(name, path):
    picture = Image.open(path).convert('RGB')
    picture.load()
    pictures[name] = picture
def fast_octree(name):
    pictures[name].quantize(256, method=Image.Quantize.FASTOCTREE)
)";

PyObject* Function(const char* Name) {
  // The module reference is borrowed, so it is not released here; the function reference is new,
  // and the caller must release it.
  PyObject* module = PyImport_AddModule("__main__");
  PyObject* function = module ? PyObject_GetAttrString(module, Name) : nullptr;
  if (!function) throw std::runtime_error(std::string("Pillow peer: no function ") + Name);
  return function;
}

void Call(const char* Name, const std::string& A, const std::string* B = nullptr) {
  PyObject* function = Function(Name);
  PyObject* result = B ? PyObject_CallFunction(function, "ss", A.c_str(), B->c_str())
                       : PyObject_CallFunction(function, "s", A.c_str());
  // Released before the result is checked, so the throw below leaks nothing.
  Py_DECREF(function);
  if (!result) {
    PyErr_Print();
    throw std::runtime_error(std::string("Pillow peer: ") + Name + " failed");
  }
  Py_DECREF(result);
}

}  // namespace

TPillowPeer::TPillowPeer() {
  Py_Initialize();
  if (PyRun_SimpleString(PeerCode) != 0)
    throw std::runtime_error("Pillow is missing (Debian package python3-pil)");
}

TPillowPeer::~TPillowPeer() { Py_FinalizeEx(); }

void TPillowPeer::Load(const std::string& Name, const std::string& Path) { Call("load", Name, &Path); }

void TPillowPeer::FastOctree(const std::string& Name) { Call("fast_octree", Name); }
