#pragma once

#include "auth/rights.h"
