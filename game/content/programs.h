// Motion programs that no one class owns: bullet speed curves and the wreck.
#pragma once

// Programs 18 (wreck), 28, 29 and 30 (bullet speed curves).
void registerCommonPrograms();
