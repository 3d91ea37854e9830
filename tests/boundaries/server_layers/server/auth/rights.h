#pragma once

// Allowed: auth builds on the engines.
#include "engines/database.h"
