#pragma once
#include <functional>
#include <string>

namespace engine::platform {

// Why an address was refused (empty when it is acceptable).
std::string CheckUrl(const std::string& url);

// Asks the operating system to open an address (browser, store app, mail client ...). Never goes through
// a shell: SDL_OpenURL hands it to the desktop's opener. The address is checked first: a known scheme
// (http, https, mailto, market, appmarket), no leading '-', no control characters or spaces, at most 2048
// bytes. A refused address is logged and returns false; nothing is awaited. A headless engine only logs
// the address (tests and demo runs never start a browser).
bool OpenUrl(const std::string& url);

// Replaces the platform opener (tests) for the current engine's life; the handler gets only addresses that
// passed the check. An empty function restores the platform.
void SetOpenUrlHandler(std::function<bool(const std::string&)> handler);

}  // namespace engine::platform
