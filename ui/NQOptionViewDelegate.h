#pragma once

// Told by an NQOptionView as it shows and goes. Each is optional (the default does nothing). Called on the main
// thread, inside showOptionView, closeOptionView and the forwarding calls.

class NQOptionViewDelegate {
public:
    virtual ~NQOptionViewDelegate() = default;
    virtual void optionViewWillAppear() {}
    virtual void optionViewDidAppear() {}
    virtual void optionViewDidDisappear() {}
};
