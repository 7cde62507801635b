#pragma once
// The bytes of one catalog item's file for one surface. Skills are their
// asset text; agents take the form their surface's representation names,
// with the model mapped per harness and, when the user has an identity,
// their name, description, greeting and signature. Pure: reads only its
// inputs.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "identity/identity.h"
#include "integrations/catalog.h"
#include "integrations/models.h"

namespace vorlane::integrations {

/// The identity of a render for a user without one.
inline const identity::IdentityConfig kNoIdentity{};

/// What Render needs beside the item and the agent models. Views only: it is
/// built per item and surface and must not outlive what it refers to.
struct RenderInput {
  std::string_view Kind;             ///< "agents" or "skills"
  const integrations::Capability& Capability;  ///< only its Representation is read
  std::string_view Asset;            ///< the item's text
  const identity::IdentityConfig& Identity = kNoIdentity;  ///< may be empty
  std::string_view TargetID;         ///< "cursor" and "claude" change the model handling
};

/// The tools of the Antigravity agent directory form; the architect gets
/// four more (14 in all).
std::vector<std::string_view> agentTools(std::string_view agent_id);

/// The file content of `item` for `in`. The forms by representation:
/// "agent-json" and "cli-agent-json" a JSON object {description, name,
/// prompt}; "opencode-agent" OpenCode Markdown; "agent-directory"
/// Antigravity Markdown with a tool list; "custom-agent-toml" a TOML file;
/// any other the asset's own Markdown. Fails only when the model to write
/// holds a control character (a configured Claude model with a line feed).
Result<std::string> Render(const Item& item, const RenderInput& in, const AgentModels& models);

}  // namespace vorlane::integrations
