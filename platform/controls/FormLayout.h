#pragma once
// Reading and writing a form's stored layout. The form must be a TPublished
// component; nested objects are created through the class registry and owned
// by the form, events are bound to the handlers the form registered, and a
// binary property "X.Data" goes to X's read-data operation.
#include <string>

#include "platform/classes/Object.h"

void LoadFormLayout(TComponent& Form, const std::string& Text);
std::string SaveFormLayout(TComponent& Form);
