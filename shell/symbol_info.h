// The symbol editor's guide: the bundle document "Info.pdf" of the user-interface language.
#pragma once

// Opens the guide in the localization of the user-interface language ("fr", "en", else "de") through the Help
// menu's document opener. A guide that is not there gives the beep and message 530 with the folder it belongs in;
// one that is there but cannot be opened gives the beep alone.
void SymbolInfoOpen();
