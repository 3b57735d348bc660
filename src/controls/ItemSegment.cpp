/*
 * Creates a segment that is enabled from the start.
 */
#include "controls/ItemSegment.h"

ItemSegment::ItemSegment()
{
    Enabled = true;
}
