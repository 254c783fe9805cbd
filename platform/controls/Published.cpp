/*
 * Gives the optional layout hooks neutral defaults, so a class overrides only those it needs.
 */
#include "platform/controls/Published.h"

std::vector<TComponent*> TPublished::LayoutChildren(TComponent&) { return {}; }

TComponent* TPublished::BuiltInLayoutChild(const std::string&, int) { return nullptr; }

void TPublished::InsertLayoutChild(TComponent&) {}

TEventHandlers* TPublished::EventHandlers() { return nullptr; }
