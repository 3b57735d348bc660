/*
 * Gives each new item its own empty entry list, so ListItems starts out non-null.
 */
#include "controls/SubBarItemMac.h"

SubBarItemMac::SubBarItemMac() : ListItems(std::make_shared<QStringList>()) {}
