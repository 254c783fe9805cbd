#pragma once
// The colour value that stands for no colour: no transparent colour, no
// background colour.
#include "platform/classes/Graphics.h"

constexpr TColor NoColor = 0x02FFFFFF;
