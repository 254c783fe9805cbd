#pragma once
// The handlers a form offers its stored layout by name ("Button1Click"), and
// which handler the layout bound to which event, so the writer can name it.
#include <map>
#include <string>
#include <utility>

#include "platform/classes/Object.h"

class TEventHandlers {
 public:
  void Register(const std::string& Name, TNotifyEvent Handler);
  const TNotifyEvent* Find(const std::string& Name) const;  // null when not registered

  // Bindings are keyed by component name ("" for the form itself), so a
  // destroyed component leaves nothing that could be mistaken for a new one.
  void RecordBinding(const std::string& Component, const std::string& Event, const std::string& Handler);
  std::string BoundHandler(const std::string& Component, const std::string& Event) const;

 private:
  std::map<std::string, TNotifyEvent> FHandlers;
  std::map<std::pair<std::string, std::string>, std::string> FBindings;
};
