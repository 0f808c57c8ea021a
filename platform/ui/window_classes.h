// The class names of the frame and its child windows, one place for all of them: each window
// carries its name as its object name, the frame finds a child by it (findChildWindow), prints
// and explains by the class of the top child, and the help pages are named after it. Every
// layer's windows use these, so they sit below them all.
#pragma once

namespace zorad::wclass {

inline constexpr char frame[] = "ZoradWClass";
inline constexpr char browse[] = "BrowseWClass";           // disease profile
inline constexpr char calculator[] = "BayesWClass";        // Bayes/Boolean calculator
inline constexpr char patientInfo[] = "PatInfoWClass";     // patient information
inline constexpr char patientData[] = "HstListWClass";     // patient data
inline constexpr char scoreHistory[] = "SimGrafWClass";    // score history graph
inline constexpr char cancel[] = "CancelWClass";           // the minimal differential's cancel window
inline constexpr char hypotheses[] = "HypWClass";          // working hypotheses
inline constexpr char differential[] = "DiffWClass";
inline constexpr char minimal[] = "PmmWClass";             // minimal differential
inline constexpr char explainFinding[] = "ExpWClass";      // finding->diseases
inline constexpr char explainDisease[] = "WhyWClass";      // disease->findings
inline constexpr char comments[] = "ComWClass";            // case comments
inline constexpr char article[] = "LitWClass";             // literature article
inline constexpr char citations[] = "CitWClass";           // literature citations
inline constexpr char debrief[] = "DebriefWClass";

}  // namespace zorad::wclass
