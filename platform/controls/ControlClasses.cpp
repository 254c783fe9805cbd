/*
 * Fills the component class registry with the control classes, each under its own name with a
 * function that creates it for a given owner.
 */
#include "platform/controls/ControlClasses.h"

#include "platform/controls/Bevel.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/OpenDialog.h"
#include "platform/controls/Shape.h"
#include "platform/controls/TabbedNotebook.h"

namespace {
template <class T>
void Register(const char* Name) {
  RegisterComponentClass(Name, [](TComponent* Owner) { return new T(Owner); });
}
}  // namespace

void RegisterControlClasses() {
  // A local static is initialised on the first call only, so the lambda registers the classes once
  // and its result serves just to trigger that.
  static const bool registered = [] {
    Register<TBevel>("TBevel");
    Register<TButton>("TButton");
    Register<TEdit>("TEdit");
    Register<TLabel>("TLabel");
    Register<TListBox>("TListBox");
    Register<TOpenDialog>("TOpenDialog");
    Register<TShape>("TShape");
    Register<TTabbedNotebook>("TTabbedNotebook");
    return true;
  }();
  (void)registered;
}
