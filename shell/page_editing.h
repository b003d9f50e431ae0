// Start-up wiring of the page view's object gestures: context menus, Command-click links, the in-place editor's
// clicks, the Backspace and Delete keys, and what the editing layer asks of the shell for them (showing another
// page, choosing the text tool, scrolling the page view, the desktop's browser).
#pragma once

void PageEditingInstall();
