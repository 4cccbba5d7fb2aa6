#pragma once
// The UI-library service the menus install in the engine at start-up.
class FEngineUILibrary;

FEngineUILibrary* appMenusUILibrary();
