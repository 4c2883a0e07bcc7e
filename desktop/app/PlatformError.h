// PlatformError.h - the error that a failing platform operation raises in the window.
//
// A handler that meets one stops where it is; the application object catches it and
// shows the message in the critical box captioned with the application title.
#pragma once

#include <stdexcept>

class EPlatformError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error; // the message, UTF-8, exactly as shown
};
