// GeometryRecord: the stored doubles; the codec is inline in the header.
#include "apps/sheetsolver/model/GeometryRecord.h"
