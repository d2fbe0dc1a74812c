// Shared test fixture support; see TestSupport.h.
