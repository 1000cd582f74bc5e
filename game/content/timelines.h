// The stage timelines: programs 1-8, run by the emitters of display list 0.
#pragma once

void registerTimelinePrograms();
