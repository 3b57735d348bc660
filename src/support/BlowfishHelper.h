#pragma once

#include <QtGlobal>

// The published initial tables of Blowfish (the hexadecimal digits of pi), filled once for all objects.
namespace BlowfishHelper {

extern quint32 ORIG_P[18];
extern quint32 ORIG_S[4][256];
extern bool isBlowfishInitialized;

void InitializeIfNeeded();

} // namespace BlowfishHelper
