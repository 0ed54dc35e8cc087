/*
 * Keeps one installed pair of callbacks and calls them at each query; an empty one gives false.
 */
#include "DisplayOptions.h"

#include <utility>

namespace {
TDisplayOptions Installed;
}

void SetDisplayOptions(TDisplayOptions Options)
{
    Installed = std::move(Options);
}

bool ShowTime()
{
    return Installed.ShowTime && Installed.ShowTime();
}

bool DraftMode()
{
    return Installed.DraftMode && Installed.DraftMode();
}
