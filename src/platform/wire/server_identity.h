#pragma once

// The server objects a client connects to, and the names both sides of the wire agree on.

namespace zentio::server {

inline constexpr const char* kServerClassId = "{F7EF978D-063C-41D8-BE26-1407CCF1D215}";
inline constexpr const char* kServerProgId = "ZNmVorel.ZNmVorelDmr";
inline constexpr const char* kBridgeClassId = "{76C45AD6-5F21-4783-8DF3-186A2EF137D3}";
inline constexpr const char* kBridgeProgId = "ZNmVorelBD.ZNmVorel";
inline constexpr const char* kClassNotRegistered = "Class not registered";
inline constexpr const char* kSessionMetadataKey = "zentio-session";

}  // namespace zentio::server
