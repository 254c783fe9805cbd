/*
 * Keeps two ordered maps, one from handler name to callable and one from component and event to
 * handler name; storing under an existing key replaces the entry.
 */
#include "platform/controls/EventHandlers.h"

void TEventHandlers::Register(const std::string& Name, TNotifyEvent Handler) {
  FHandlers[Name] = std::move(Handler);
}

// The result points into the map, so registering that name again changes what it refers to.
const TNotifyEvent* TEventHandlers::Find(const std::string& Name) const {
  auto it = FHandlers.find(Name);
  return it == FHandlers.end() ? nullptr : &it->second;
}

void TEventHandlers::RecordBinding(const std::string& Component, const std::string& Event,
                                   const std::string& Handler) {
  FBindings[{Component, Event}] = Handler;
}

std::string TEventHandlers::BoundHandler(const std::string& Component, const std::string& Event) const {
  auto it = FBindings.find({Component, Event});
  return it == FBindings.end() ? std::string() : it->second;
}
