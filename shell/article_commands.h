// The article master window's place in the program: the routes that open vra files and import article files into
// it, the Window menu's Articles List, and its close, Save and Save As.
#pragma once

struct Win;

// The article database the preferences remember becomes the master data's file when none is set yet; true when
// an article database is known (or its window open).
bool ArticleDatabaseKnown();
// The Window menu's Articles List.
void WindowArticlesMenuCommand();
// File > Save and Save As with the article window in front.
void ArticleWindowSaveCommand(Win* window, bool saveAs);
// Installs the routes and the window's close operation (at start-up).
void ArticleCommandsInstall();
