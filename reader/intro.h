// Starting the reader: the 64 opening frames, fading in from black.
#pragma once

void IntroFadeIn();
