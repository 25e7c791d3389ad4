#include "default_config.h"

#include "markup_text.h"

namespace lxsuite::tool {

std::string defaultAppAwareXml(const std::vector<std::string>& appIds) {
    std::string ids;
    for (const std::string& id : appIds) {
        if (id.empty() || id.find(',') != std::string::npos) continue;
        if (!ids.empty()) ids.push_back(',');
        ids += id;
    }
    return "<ApplicationAware>"
           "<Sampling><Frequency>60</Frequency><Time>1</Time></Sampling>"
           "<Threshold AppID=\"" +
           escapeMarkup(ids) +
           "\">"
           "<CPU Level=\"2\">80</CPU><Memory Level=\"2\">50</Memory><IO Level=\"2\">500</IO>"
           "</Threshold>"
           "<SystemPerf>"
           "<CPU Level=\"3\">90</CPU><Memory Level=\"3\">90</Memory><IO Level=\"3\">1000</IO>"
           "<TieredScore><Score IO=\"1000\">100</Score><Score IO=\"500\">50</Score><Score IO=\"0\">0</Score></TieredScore>"
           "</SystemPerf>"
           "</ApplicationAware>\n";
}

}  // namespace lxsuite::tool
