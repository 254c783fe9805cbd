/*
 * Turns a component tree into layout text and back. Loading parses the text into nodes, then walks
 * them, creating children and setting properties, and calls Loaded once everything is in place.
 * Saving walks the live components into the same kind of nodes and prints them. Both directions
 * rely on DescribeProperties for ordinary values and DefineProperties for binary data, and on the
 * root's handler table to translate between events and handler names.
 */
#include "platform/controls/FormLayout.h"

#include <map>
#include <stdexcept>

#include "platform/classes/Exceptions.h"
#include "platform/controls/ControlClasses.h"
#include "platform/controls/LayoutFilers.h"
#include "platform/controls/LayoutParser.h"
#include "platform/controls/LayoutPrinter.h"
#include "platform/controls/Published.h"
#include "platform/kernel/ScopeGuards.h"

namespace {

TPublished& PublishedOf(TComponent& Component) {
  auto* published = dynamic_cast<TPublished*>(&Component);
  if (published == nullptr) throw EReadError("Class " + Component.ClassName() + " cannot be stored");
  return *published;
}

// Gives "Button1.Caption" for a named component and plain "Caption" for one without a name.
std::string PathOf(const TComponent& Component, const std::string& Property) {
  return Component.Name().empty() ? Property : Component.Name() + "." + Property;
}

void ClearLoading(TComponent& Component) {
  Component.SetComponentState(Component.ComponentState() & ~csLoading);
  for (int i = 0; i < Component.ComponentCount(); ++i) ClearLoading(*Component.Components(i));
}

class TLayoutApplier {
 public:
  explicit TLayoutApplier(TComponent& Root) : FRoot(Root), FHandlers(PublishedOf(Root).EventHandlers()) {}

  void ApplyRoot(const TLayoutNode& Node) {
    // A root that already has a name keeps it, whatever the text says.
    if (FRoot.Name().empty()) FRoot.SetName(Node.Name);
    FRoot.SetComponentState(FRoot.ComponentState() | csLoading);
    FLoaded.push_back(&FRoot);
    {
      // Takes csLoading off the whole tree if reading fails. The block ends before the Loaded
      // calls, so an exception in one of those does not trigger it.
      TUndoOnFailure stopLoading([this] { ClearLoading(FRoot); });
      ApplyContent(FRoot, Node, 1);
    }
    // Waits until the whole tree is read, so a component can rely on the others being there. The
    // root comes first and containers come before their contents.
    for (TComponent* component : FLoaded) component->Loaded();
  }

 private:
  void ApplyContent(TComponent& Component, const TLayoutNode& Node, int Depth) {
    TPropertyList list;
    PublishedOf(Component).DescribeProperties(list);
    // Properties are set in the order of the text, and before the children exist.
    for (const TLayoutProperty& property : Node.Properties) ApplyProperty(Component, list, property);
    std::map<std::string, int> builtInIndex;
    // Counts children per class, starting at 0: classes A, B, A get the indexes 0, 0, 1. The
    // root's content has depth 1, so its children are at 2.
    for (const TLayoutNode& child : Node.Children) ApplyChild(Component, child, builtInIndex[child.ClassName]++, Depth + 1);
  }

  void ApplyChild(TComponent& Container, const TLayoutNode& Node, int Index, int Depth) {
    if (Depth > MaxLayoutDepth) throw EReadError("Layout objects nested too deeply");
    TPublished& container = PublishedOf(Container);
    // Such a child already exists as part of its container. It needs no name in the text, is not
    // created, and is not deleted when reading it fails.
    if (TComponent* builtIn = container.BuiltInLayoutChild(Node.ClassName, Index)) {
      if (!Node.Name.empty()) builtIn->SetName(Node.Name);
      builtIn->SetComponentState(builtIn->ComponentState() | csLoading);
      FLoaded.push_back(builtIn);
      ApplyContent(*builtIn, Node, Depth);
      return;
    }
    if (Node.Name.empty()) throw EReadError("Nested " + Node.ClassName + " has no name");
    if (FRoot.FindComponent(Node.Name) != nullptr)
      throw EReadError("A component named " + Node.Name + " already exists");
    TComponent* child = CreateRegisteredComponent(Node.ClassName, &FRoot);
    if (child == nullptr) throw EReadError("Class " + Node.ClassName + " not found");
    // The child is owned by the root from here; a failure while reading it
    // destroys it at once, so no half-read control stays on the form.
    const size_t loadedBefore = FLoaded.size();
    TUndoOnFailure discard([this, child, loadedBefore] {
      // Removes this child and all nested ones added since, before the delete, so the list keeps
      // no pointer to a destroyed component.
      FLoaded.resize(loadedBefore);
      delete child;
    });
    child->SetName(Node.Name);
    child->SetComponentState(child->ComponentState() | csLoading);
    // Called only for its check: a class that cannot be stored is refused before it is put into
    // the container.
    PublishedOf(*child);
    container.InsertLayoutChild(*child);
    FLoaded.push_back(child);
    // Still covered by the guard, so an error deep inside a child discards that child as well.
    ApplyContent(*child, Node, Depth);
  }

  // A listed property is an event, settable or read-only, in that order of testing; an unlisted
  // name is tried as binary data. Setters do not know where they are used, so the component and
  // property name are added to their error here.
  void ApplyProperty(TComponent& Component, const TPropertyList& List, const TLayoutProperty& Property) {
    try {
      if (const TPropertyInfo* info = List.Find(Property.Name)) {
        if (info->SetHandler) {
          BindEvent(Component, *info, Property);
        } else if (info->Set) {
          info->Set(Property.Value);
        } else {
          throw EPropertyError("Property is read-only");
        }
        return;
      }
      ApplyBinary(Component, List, Property);
    } catch (const EPropertyError& e) {
      throw EReadError("Error reading " + PathOf(Component, Property.Name) + ": " + e.Message());
    }
  }

  void BindEvent(TComponent& Component, const TPropertyInfo& Info, const TLayoutProperty& Property) {
    if (Property.Value.Kind != lvIdent) InvalidPropertyValue();
    const TNotifyEvent* handler = FHandlers ? FHandlers->Find(Property.Value.Text) : nullptr;
    if (handler == nullptr) throw EPropertyError("Event handler " + Property.Value.Text + " not found");
    Info.SetHandler(*handler);
    // Reached only with a handler table, since without one the handler is null and the line above
    // throws. The key uses the component's name, which must therefore be set before its
    // properties.
    FHandlers->RecordBinding(&Component == &FRoot ? "" : Component.Name(), Info.Name, Property.Value.Text);
  }

  // "Image.Data": the object behind Image declares Data through its filer.
  void ApplyBinary(TComponent& Component, const TPropertyList& List, const TLayoutProperty& Property) {
    TPersistent* target = &Component;
    std::string leaf = Property.Name;
    // The last dot splits the name, so "A.B.Data" looks up "A.B" and asks its object for "Data".
    // Without a dot the component itself is asked.
    const size_t dot = Property.Name.rfind('.');
    if (dot != std::string::npos) {
      const TPropertyInfo* owner = List.Find(Property.Name.substr(0, dot));
      target = owner && owner->Object ? owner->Object() : nullptr;
      leaf = Property.Name.substr(dot + 1);
    }
    if (target != nullptr && Property.Value.Kind == lvBinary) {
      TLayoutReadFiler filer(leaf, Property.Value.Bytes);
      // The object declares its binary properties to the filer, which takes up the one called
      // leaf. If none matches, Found stays false and the error below follows.
      target->DefineProperties(filer);
      if (filer.Found()) return;
    }
    throw EReadError("Error reading " + PathOf(Component, Property.Name) + ": Property " +
                     Property.Name + " does not exist");
  }

  TComponent& FRoot;
  TEventHandlers* FHandlers;
  std::vector<TComponent*> FLoaded;
};

class TLayoutGatherer {
 public:
  explicit TLayoutGatherer(TComponent& Root) : FRoot(Root), FHandlers(PublishedOf(Root).EventHandlers()) {}

  // Each node is filled in the order properties, binary data, children, and the recursion follows
  // what each component names as its layout children.
  TLayoutNode Gather(TComponent& Component) {
    TLayoutNode node;
    node.Name = Component.Name();
    node.ClassName = Component.ClassName();
    TPublished& published = PublishedOf(Component);
    TPropertyList list;
    published.DescribeProperties(list);
    for (const TPropertyInfo& info : list.Items()) GatherProperty(Component, info, node);
    GatherBinary(Component, "", node);
    for (TComponent* child : published.LayoutChildren(FRoot)) node.Children.push_back(Gather(*child));
    return node;
  }

 private:
  void GatherProperty(TComponent& Component, const TPropertyInfo& Info, TLayoutNode& Node) {
    if (Info.SetHandler) {
      const std::string handler =
          FHandlers ? FHandlers->BoundHandler(&Component == &FRoot ? "" : Component.Name(), Info.Name) : "";
      // An event without a recorded name is left out, as with a handler assigned in code rather
      // than by a layout.
      if (!handler.empty()) Node.Properties.push_back({Info.Name, TLayoutValue::OfIdent(handler)});
    } else if (Info.Object) {
      if (TPersistent* object = Info.Object()) GatherBinary(*object, Info.Name + ".", Node);
    } else if (Info.Get && (!Info.Stored || Info.Stored())) {
      Node.Properties.push_back({Info.Name, Info.Get()});
    }
  }

  void GatherBinary(TPersistent& Object, const std::string& Prefix, TLayoutNode& Node) {
    TLayoutWriteFiler filer;
    Object.DefineProperties(filer);
    for (const auto& [name, bytes] : filer.Values())
      Node.Properties.push_back({Prefix + name, TLayoutValue::OfBinary(bytes)});
  }

  TComponent& FRoot;
  TEventHandlers* FHandlers;
};

}  // namespace

void LoadFormLayout(TComponent& Form, const std::string& Text) {
  // Must come first, because children are created by looking up their class name.
  RegisterControlClasses();
  // The text is parsed completely before the form is touched, so a syntax error leaves the form as
  // it was.
  const TLayoutNode root = ParseLayout(Text);
  TLayoutApplier(Form).ApplyRoot(root);
}

std::string SaveFormLayout(TComponent& Form) { return PrintLayout(TLayoutGatherer(Form).Gather(Form)); }
