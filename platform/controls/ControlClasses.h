#pragma once
// Makes every control class known to the class registry, so stored layouts
// can create them by name. Runs once; later calls do nothing.
void RegisterControlClasses();
