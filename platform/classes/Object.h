#pragma once
// Root classes: TObject (a class name for messages and the registry),
// TPersistent (assignment and stored properties) and TComponent (ownership).
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TStream;

class TObject {
 public:
  virtual ~TObject() = default;
  // The class's name as the registry and "Cannot assign a %s to a %s" show it.
  virtual std::string ClassName() const { return "TObject"; }
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// What a stored layout's reader or writer offers a persistent object to
// declare properties that are not plain values (a picture's "Data").
class TFiler {
 public:
  virtual ~TFiler() = default;
  virtual void DefineBinaryProperty(const std::string& Name,
                                    const std::function<void(TStream&)>& ReadData,
                                    const std::function<void(TStream&)>& WriteData,
                                    bool HasData) = 0;
};

class TPersistent : public TObject {
 public:
  std::string ClassName() const override { return "TPersistent"; }
  // Copies Source into this object; the default asks Source to assign itself.
  virtual void Assign(TPersistent* Source);
  virtual void DefineProperties(TFiler& Filer);

 protected:
  // Copies this object into Dest; the default fails with "Cannot assign a %s to a %s".
  virtual void AssignTo(TPersistent* Dest);
  // Raises the assignment failure naming this (the source) and Dest.
  [[noreturn]] void AssignError(const TPersistent* Source);
};

enum TComponentStateFlag : unsigned { csLoading = 1, csDestroying = 2, csDesigning = 4 };

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  std::string ClassName() const override { return "TComponent"; }

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  unsigned ComponentState() const { return FComponentState; }
  void SetComponentState(unsigned State) { FComponentState = State; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;  // "List index out of bounds (%d)" for a bad index
  TComponent* FindComponent(const std::string& Name) const;

  // Called by a layout reader once every property has been read.
  virtual void Loaded();

 private:
  void InsertComponent(TComponent* Component);
  void RemoveComponent(TComponent* Component);

  TComponent* FOwner = nullptr;
  std::string FName;
  unsigned FComponentState = 0;
  std::vector<TComponent*> FComponents;  // owned: destroyed with this component
};

// The class registry: stored layouts name classes, the registry makes them.
using TComponentFactory = std::function<TComponent*(TComponent* Owner)>;
using TPersistentFactory = std::function<TPersistent*()>;
void RegisterClass(const std::string& Name, TPersistentFactory Factory);
void RegisterComponentClass(const std::string& Name, TComponentFactory Factory);
bool IsClassRegistered(const std::string& Name);
TPersistent* CreateRegisteredClass(const std::string& Name);           // null when unknown
TComponent* CreateRegisteredComponent(const std::string& Name, TComponent* Owner);  // null when unknown
