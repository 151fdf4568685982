// See aeffect.h beside this file: fst's interface with the SDK's speaker
// arrangement layout.
#pragma once

#include "aeffect.h"
