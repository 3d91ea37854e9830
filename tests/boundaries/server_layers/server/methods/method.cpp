// Planted: methods and providers are side by side, so neither includes the other.
#include "auth/rights.h"
#include "providers/provider.h"
