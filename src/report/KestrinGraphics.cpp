/*
 * Gives the drawing surface's destructor its one definition outside the class.
 */
#include "report/KestrinGraphics.h"

KestrinGraphics::~KestrinGraphics() = default;
