// Stand-in for <objbase.h>.
#pragma once

#include "combaseapi.h"
