#pragma once

#include <functional>

// The main window's two display toggles, asked afresh for every line written. The main window
// installs them once; until then both read as up (false).
struct TDisplayOptions
{
    std::function<bool()> ShowTime;  // "Afficher l'heure" (Heure) is down
    std::function<bool()> DraftMode; // "Mode brouillon" (Brouillon) is down
};

void SetDisplayOptions(TDisplayOptions Options);

bool ShowTime();
bool DraftMode();
