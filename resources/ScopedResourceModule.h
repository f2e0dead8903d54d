#pragma once

class CResourceModule;

// Makes a module the current resource module for its lifetime, then restores the one before.
// Tests put their fixtures in place this way. Used on the user-interface thread only.
class CScopedResourceModule {
public:
    explicit CScopedResourceModule(const CResourceModule& module);
    ~CScopedResourceModule();
    CScopedResourceModule(const CScopedResourceModule&) = delete;
    CScopedResourceModule& operator=(const CScopedResourceModule&) = delete;

    // The module of the innermost living scope, or nullptr when there is none.
    static const CResourceModule* Innermost();

private:
    const CResourceModule* previous_;
};
