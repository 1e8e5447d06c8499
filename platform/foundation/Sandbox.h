#pragma once
// ns::Sandbox: the app's folders under one root: Documents (files the user imports), Library, Library/Caches,
// Library/Application Support, Library/Preferences and tmp.
//
// The shared sandbox lives under $XDG_DATA_HOME/qiro (default ~/.local/share/qiro); the app replaces it for
// --home and tests for a temporary root. Folder accessors create the folder on demand (Library and
// Library/Preferences private to the user: 0700) and answer its path even when creating failed, so callers'
// next file operation reports the failure.
//
// Threads: any thread; immutable after construction.

#include <memory>
#include <string>

namespace ns {

class Sandbox {
public:
    explicit Sandbox(std::string root);

    static std::shared_ptr<Sandbox> shared();
    static std::shared_ptr<Sandbox> exchangeShared(std::shared_ptr<Sandbox> replacement);
    static std::string defaultRoot(); // $XDG_DATA_HOME/qiro, else $HOME/.local/share/qiro

    const std::string& root() const { return root_; }
    std::string documents() const;
    std::string library() const;
    std::string caches() const;
    std::string applicationSupport() const;
    std::string preferences() const;
    std::string tmp() const;

private:
    std::string folder(const char* relative, unsigned mode) const;

    const std::string root_;
};

} // namespace ns
