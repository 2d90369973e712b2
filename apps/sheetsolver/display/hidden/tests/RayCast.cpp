#include "apps/sheetsolver/display/hidden/tests/RayCast.h"
