/*
 * Supplies assignment between persistent objects, ownership between components, and a registry
 * that makes objects from class names. A component joins its owner's list in its constructor and
 * leaves it in its destructor, so a child may be deleted before its owner.
 */
#include "platform/classes/Object.h"

#include <algorithm>
#include <map>

#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"

// Assignment is tried from both ends: a class that cannot take Source falls back to here, Source's
// AssignTo gets its turn, and its default ends in AssignError on the target.
void TPersistent::Assign(TPersistent* Source) {
  if (Source != nullptr) {
    Source->AssignTo(this);
    return;
  }
  AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

// Here this is the target and Source the object copied from.
void TPersistent::AssignError(const TPersistent* Source) {
  const std::string source = Source != nullptr ? Source->ClassName() : "nil";
  throw EConvertError(FormatText(PlatformText::SAssignError, source.c_str(), ClassName().c_str()));
}

void TPersistent::DefineProperties(TFiler&) {}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  FComponentState |= csDestroying;
  // Owned components go last-created first, each leaving the list as it dies.
  while (!FComponents.empty()) {
    // Nothing is popped here: the child's destructor calls RemoveComponent on this owner, and
    // without that the loop would not end. Children must come from new.
    TComponent* child = FComponents.back();
    delete child;
  }
  if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FComponents.size())
    throw EListError(FormatText(PlatformText::SListIndexError, Index));
  return FComponents[static_cast<size_t>(Index)];
}

TComponent* TComponent::FindComponent(const std::string& Name) const {
  // Looks at direct children and returns the first match.
  for (TComponent* c : FComponents)
    if (c->Name() == Name) return c;
  return nullptr;
}

void TComponent::Loaded() { FComponentState &= ~csLoading; }

void TComponent::InsertComponent(TComponent* Component) {
  FComponents.push_back(Component);
  Component->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* Component) {
  auto it = std::find(FComponents.begin(), FComponents.end(), Component);
  if (it != FComponents.end()) FComponents.erase(it);
  Component->FOwner = nullptr;
}

namespace {
struct Registry {
  std::map<std::string, TPersistentFactory> classes;
  std::map<std::string, TComponentFactory> components;
};
// Built at first use, so registering from another file's static initializer works whatever the
// order.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}
}  // namespace

void RegisterClass(const std::string& Name, TPersistentFactory Factory) {
  // A second registration under the same name replaces the first.
  TheRegistry().classes[Name] = std::move(Factory);
}

void RegisterComponentClass(const std::string& Name, TComponentFactory Factory) {
  TheRegistry().components[Name] = std::move(Factory);
}

bool IsClassRegistered(const std::string& Name) {
  return TheRegistry().classes.count(Name) != 0 || TheRegistry().components.count(Name) != 0;
}

TPersistent* CreateRegisteredClass(const std::string& Name) {
  auto it = TheRegistry().classes.find(Name);
  return it == TheRegistry().classes.end() ? nullptr : it->second();
}

TComponent* CreateRegisteredComponent(const std::string& Name, TComponent* Owner) {
  auto it = TheRegistry().components.find(Name);
  return it == TheRegistry().components.end() ? nullptr : it->second(Owner);
}
