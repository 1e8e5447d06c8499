#pragma once
// ns::Sandbox: the app's folders: Documents (files the user imports), Library, Library/Caches,
// Library/Application Support, Library/Preferences and tmp.
//
// Under one root (the app's --data-dir, tests) every folder keeps that layout below it. The shared sandbox
// follows XDG instead: its root (documents, library, the database and downloads, tmp) is $XDG_DATA_HOME/qiro,
// preferences are $XDG_CONFIG_HOME/qiro/Preferences and caches are $XDG_CACHE_HOME/qiro (defaults
// ~/.local/share, ~/.config, ~/.cache; relative values are ignored, as XDG says). Folder accessors create the
// folder on demand (Library, preferences and caches private to the user: 0700) and answer its path even when
// creating failed, so callers' next file operation reports the failure.
//
// Threads: any thread; immutable after construction.

#include <memory>
#include <string>
#include <vector>

namespace ns {

class Sandbox {
public:
    struct Roots {
        std::string data, config, cache;
    };

    explicit Sandbox(std::string root); // everything under root
    explicit Sandbox(Roots roots);      // preferences under roots.config, caches at roots.cache

    static std::shared_ptr<Sandbox> shared(); // made from xdgRoots() unless replaced
    static std::shared_ptr<Sandbox> exchangeShared(std::shared_ptr<Sandbox> replacement);
    static std::string defaultRoot(); // $XDG_DATA_HOME/qiro, else $HOME/.local/share/qiro
    static Roots xdgRoots();

    // The data root.
    const std::string& root() const { return root_; }
    // Every folder the app's files live under (the data root first); a path below none of them is not the app's.
    std::vector<std::string> roots() const;
    std::string documents() const;
    std::string library() const;
    std::string caches() const;
    std::string applicationSupport() const;
    std::string preferences() const;
    std::string tmp() const;

private:
    std::string folder(const std::string& base, const char* relative, unsigned mode) const;

    const std::string root_;
    const std::string config_; // "" under one root
    const std::string cache_;
};

} // namespace ns
