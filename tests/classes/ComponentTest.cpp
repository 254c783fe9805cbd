/*
 * Checks who frees a component and in what order, and how objects are made from a registered class
 * name. The ownership tests build small trees of TTracked, destroy them wholly or in part, and
 * compare the shared log with the expected order of deaths. The registry tests register a creator
 * function first, then ask for an object by name, with and without an owner. Components made with
 * an owner are not deleted by the tests unless an early death is the point.
 */
#include "platform/classes/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Exceptions.h"

namespace {

// A component that writes its name into a shared log when it dies. Its own
// destructor body runs before TComponent's frees the owned components, so an
// owner's name comes before those of the components it owns.
class TTracked : public TComponent {
 public:
  TTracked(TComponent* AOwner, const std::string& AName, std::vector<std::string>& Log)
      : TComponent(AOwner), FLog(Log) {
    SetName(AName);
  }
  ~TTracked() override { FLog.push_back(Name()); }
  std::string ClassName() const override { return "TTracked"; }

 private:
  // Held by reference and written to during destruction, so each test declares its log before the
  // components that use it.
  std::vector<std::string>& FLog;
};

TEST(ComponentOwnership, OwnerDestroysItsComponentsLastCreatedFirst) {
  std::vector<std::string> log;
  auto* form = new TTracked(nullptr, "Form", log);
  auto* panel = new TTracked(form, "Panel", log);
  new TTracked(panel, "Button", log);
  new TTracked(form, "Timer", log);
  // Button counts for Panel, its direct owner, and not for Form.
  EXPECT_EQ(form->ComponentCount(), 2);
  EXPECT_EQ(panel->Owner(), form);
  delete form;
  // Form logs itself, then frees its components from the back: Timer, then Panel. Panel logs
  // itself before it frees Button, which therefore comes last.
  EXPECT_EQ(log, (std::vector<std::string>{"Form", "Timer", "Panel", "Button"}));
}

TEST(ComponentOwnership, ComponentFreedEarlyLeavesItsOwner) {
  std::vector<std::string> log;
  auto form = std::make_unique<TTracked>(nullptr, "Form", log);
  auto* first = new TTracked(form.get(), "First", log);
  new TTracked(form.get(), "Second", log);
  // The dying component has to take itself off the form's list, or form.reset() below would delete
  // it a second time.
  delete first;
  ASSERT_EQ(form->ComponentCount(), 1);
  EXPECT_EQ(form->Components(0)->Name(), "Second");
  EXPECT_EQ(form->FindComponent("First"), nullptr);
  form.reset();
  // Each component dies exactly once.
  EXPECT_EQ(log, (std::vector<std::string>{"First", "Form", "Second"}));
}

TEST(ComponentOwnership, FindComponentLooksAtOwnedComponentsOnly) {
  std::vector<std::string> log;
  TTracked form(nullptr, "Form", log);
  auto* panel = new TTracked(&form, "Panel", log);
  new TTracked(panel, "Edit1", log);
  EXPECT_EQ(form.FindComponent("Panel"), panel);
  EXPECT_EQ(form.FindComponent("Edit1"), nullptr);
  EXPECT_NE(panel->FindComponent("Edit1"), nullptr);
}

TEST(ComponentOwnership, BadComponentIndexIsAListError) {
  std::vector<std::string> log;
  TTracked form(nullptr, "Form", log);
  new TTracked(&form, "Only", log);
  // With one component only index 0 is valid, so these are the nearest bad indexes on either side.
  for (int index : {-1, 1}) {
    try {
      form.Components(index);
      ADD_FAILURE() << "index " << index << " raised nothing";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
}

// Derives from TPersistent but not from TComponent, which the component lookup in the next test
// depends on.
class TWidget : public TPersistent {
 public:
  std::string ClassName() const override { return "TWidget"; }
};

TEST(ClassRegistry, MakesRegisteredClassesByName) {
  // These two checks need a name that nothing else in the test program registers.
  EXPECT_FALSE(IsClassRegistered("TWidgetForRegistryTest"));
  EXPECT_EQ(CreateRegisteredClass("TWidgetForRegistryTest"), nullptr);
  RegisterClass("TWidgetForRegistryTest", [] { return new TWidget; });
  EXPECT_TRUE(IsClassRegistered("TWidgetForRegistryTest"));
  std::unique_ptr<TPersistent> made(CreateRegisteredClass("TWidgetForRegistryTest"));
  ASSERT_NE(made, nullptr);
  // The registered name is only a key; the object still reports the name of its own class.
  EXPECT_EQ(made->ClassName(), "TWidget");
  // The name is known, but the object made for it is no component, so the result is null and not a
  // wrongly typed pointer.
  EXPECT_EQ(CreateRegisteredComponent("TWidgetForRegistryTest", nullptr), nullptr);
}

TEST(ClassRegistry, MadeComponentsBelongToTheGivenOwner) {
  std::vector<std::string> log;
  // The creator captures log by reference, so it may be called only while this test's log exists.
  RegisterComponentClass("TTrackedForRegistryTest",
                         [&log](TComponent* Owner) { return new TTracked(Owner, "Made", log); });
  EXPECT_TRUE(IsClassRegistered("TTrackedForRegistryTest"));
  {
    // The inner block destroys the form, and with it the component it owns, before the log is
    // compared.
    TTracked form(nullptr, "Form", log);
    TComponent* made = CreateRegisteredComponent("TTrackedForRegistryTest", &form);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Owner(), &form);
    EXPECT_EQ(CreateRegisteredComponent("TUnknownForRegistryTest", &form), nullptr);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"Form", "Made"}));
}

}  // namespace
