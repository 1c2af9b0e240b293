// The checked object views moved beside the object classes; this name stays
// for the sources that still include it.
#pragma once

#include "pdf/core/object_cast.h"
