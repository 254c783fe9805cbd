/*
 * Maps live handles to what stands behind them, with one table for graphic objects and one for
 * device contexts. A handle is the object's own address, and lookups compare it without
 * dereferencing it, so an unknown one simply yields null. Objects are shared, so one dropped here
 * lives on while a context still holds it; a context is owned by its table alone.
 */
#include <unordered_map>

#include "platform/gdi/GdiObjects.h"

namespace {

std::unordered_map<const void*, std::shared_ptr<TGdiObject>>& Objects() {
  static std::unordered_map<const void*, std::shared_ptr<TGdiObject>> Table;
  return Table;
}

std::unordered_map<const void*, std::unique_ptr<TDeviceContext>>& Contexts() {
  static std::unordered_map<const void*, std::unique_ptr<TDeviceContext>> Table;
  return Table;
}

}  // namespace

void RegisterObject(std::shared_ptr<TGdiObject> Object) {
  // The key is read before the move below, which leaves Object empty.
  const void* Key = Object.get();
  Objects()[Key] = std::move(Object);
}

void UnregisterObject(TGdiObject* Object) { Objects().erase(Object); }

std::shared_ptr<TGdiObject> FindObject(const void* Handle) {
  if (Handle == nullptr) return nullptr;
  auto Found = Objects().find(Handle);
  return Found == Objects().end() ? nullptr : Found->second;
}

HDC RegisterDC(std::unique_ptr<TDeviceContext> DC) {
  HDC Handle = DC.get();
  Contexts()[Handle] = std::move(DC);
  return Handle;
}

TDeviceContext* FindDC(HDC DC) {
  if (DC == nullptr) return nullptr;
  auto Found = Contexts().find(DC);
  return Found == Contexts().end() ? nullptr : Found->second.get();
}

void UnregisterDC(HDC DC) {
  auto Found = Contexts().find(DC);
  if (Found == Contexts().end()) return;
  // Destroy outside the table, so the table is consistent if a destructor
  // releases the last reference to a deferred-deleted object.
  std::unique_ptr<TDeviceContext> Doomed = std::move(Found->second);
  Contexts().erase(Found);
}
