#pragma once

// Planted: an engine that reaches up into the rights.
#include "auth/rights.h"
#include "engines/database.h"
