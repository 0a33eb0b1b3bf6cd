#pragma once
// What the About box says about the program and where its links lead: the one
// place to change them. The addresses are placeholders on the documentation
// domain until the project has a page and an address of its own.

namespace hw::about {

// The line under "Hillwright Version 1.0" (the version is the project's own,
// base/Version.h).
inline constexpr const char* kSecondLine = "Quake 2 terrain from height maps";
// The web site link shows this address and opens it.
inline constexpr const char* kWebSite = "https://example.org/hillwright";
// The author link shows this line and writes an e-mail to kAuthorEmail.
inline constexpr const char* kAuthorLine = "Write to the author";
inline constexpr const char* kAuthorEmail = "author@example.org";

} // namespace hw::about
