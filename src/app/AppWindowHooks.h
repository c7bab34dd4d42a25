#pragma once

// The one place where the application connects the windows of the layers below the library
// window to it: the hooks of wndLibrary (Hooks, ChildWindowHooks), of its views and of the
// windows it opens. Called once at start, before any document opens.
namespace AppWindowHooks {

void Install();

} // namespace AppWindowHooks
