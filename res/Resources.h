// The viewer's resource script: menu, accelerators, toolbar, icons, strings, About dialog.
#pragma once

#include "platform/ui/Resources.h"

const ResourceSet& KorvelResources();
