#pragma once

// What the login pop-up page tells the page that opened it. Optional (the default does nothing). Called on the
// main thread, after the login succeeded.

class NQLoginViewControllerDelegate {
public:
    virtual ~NQLoginViewControllerDelegate() = default;
    virtual void NQLoginViewControllerDidSuccess() {}
};
