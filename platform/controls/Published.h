#pragma once
// What a component offers stored layouts: its published properties, the
// components stored nested inside it, and where a nested one goes.
#include <string>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/controls/EventHandlers.h"
#include "platform/controls/PropertyList.h"

class TPublished {
 public:
  virtual ~TPublished() = default;
  // Adds this class's properties after its base's.
  virtual void DescribeProperties(TPropertyList& List) = 0;
  // The components the writer stores nested in this one, in order.
  virtual std::vector<TComponent*> LayoutChildren(TComponent& Root);
  // A child this object made itself that the Index-th nested object of
  // ClassName fills in (a notebook's pages); null lets the reader create one.
  virtual TComponent* BuiltInLayoutChild(const std::string& ClassName, int Index);
  // Places a child the reader just created inside this object, before the
  // child's properties are read (a control gets its parent here).
  virtual void InsertLayoutChild(TComponent& Child);
  // The form's handler table; null for everything but a layout's root.
  virtual TEventHandlers* EventHandlers();
};
