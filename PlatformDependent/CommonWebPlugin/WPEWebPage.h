// The page engine of the web-page view over the system's web engine (WPE
// WebKit with its FreeDesktop backend), drawn off screen into shared
// memory. The engine's calls all run on one thread of their own, made the
// first time a page is made and kept for the process's life (the engine
// binds itself to the first thread that uses it); each page has a web
// process of its own, started with the page and ended when it goes.
//
// A load that fails shows the view's error page with the engine's
// description; so do a load that makes no progress for the hang time, a
// page that stops answering for that long (its web process is ended) and
// a web process that dies. Only http and https addresses in UTF-8 reach
// the engine: any other address, and a redirect to one, shows the error
// page too.
#pragma once

#include "Platform/Host/WebPagePlugin.h"

// Makes the web engine the program's page engine (SetWebPageFactory).
void InstallWPEWebPages();
std::unique_ptr<IWebPage> CreateWPEWebPage(const WebPageOptions& options);

// The web processes of this program that run now, by process id (a
// process's children named as the engine's web process).
std::vector<int> RunningWebProcesses();
