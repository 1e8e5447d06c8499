#pragma once
// The composer's one request: send the text it holds to the platform of `shareType`. Thread: main thread.
class WeiBoComposerViewDelegate {
public:
    virtual ~WeiBoComposerViewDelegate() = default;
    virtual void sendMessage(int shareType) = 0;
};
