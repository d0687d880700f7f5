<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hi">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>स्वीकार करें और जारी रखें</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>स्टार्टअप पर अपने-आप चलाएँ</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>अक्षम करें</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>इंस्टॉल करने का स्थान</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>आपकी लोकल डिस्क पर पर्याप्त जगह नहीं है! कृपया डिस्क में जगह खाली करें और फिर से कोशिश करें।</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>डिस्क मौजूद नहीं है। कृपया सही डिस्क चुनें।</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>डाउनलोड और इंस्टॉल हो रहा है...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>डाउनलोड विफल रहा। कृपया अपनी नेटवर्क सेटिंग जाँचें और फिर से कोशिश करें।</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>बाहर निकलें</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>चुना गया पाथ वर्णों की सीमा से अधिक है। कृपया इंस्टॉल करने का कोई दूसरा स्थान चुनें।</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>मैंने निम्नलिखित को पढ़ लिया है और मैं सहमत हूँ: </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>नवीनतम लॉन्चर इस कंप्यूटर पर पहले से इंस्टॉल है। क्या आप इसे खोलना चाहते हैं?</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>इस पाथ में पहले से एक लॉन्चर मौजूद है। कृपया कोई दूसरा पाथ चुनें।</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>गेम पहले से इंस्टॉल है। कृपया इसे दोबारा इंस्टॉल न करें।</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>इंस्टॉलर ने पाया है कि इंस्टॉल किया जाने वाला सॉफ़्टवेयर चल रहा है! कृपया इंस्टॉल करने से पहले प्रोग्राम बंद करें।</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>शेष जगह: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>आवश्यक जगह: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>कस्टमाइज़ करें</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>फ़ोल्डर चुनें</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>लोकल फ़ाइलें</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>चुनें</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>Orsand लॉन्चर</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>इंस्टॉलेशन विफल रहा। हो सकता है आपके एंटीवायरस सॉफ़्टवेयर ने प्रक्रिया को ब्लॉक कर दिया हो। कृपया इसे कुछ समय के लिए अक्षम करें और फिर से कोशिश करें।</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>इंस्टॉल हो रहा है...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>इंस्टॉल करें</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>इंस्टॉल हो रहा है...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>इंस्टॉलेशन पूरा हुआ</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>आप जिस प्रोग्राम को अपडेट करने की कोशिश कर रहे हैं, वह अभी चल रहा है। कृपया उसे बंद करें और फिर से कोशिश करें।</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>और</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>गोपनीयता नीति</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>मैंने पढ़ लिया है और सहमत हूँ:</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>सेवा की शर्तें</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>रद्द करें</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>पुष्टि करें</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>सूचना</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>इंस्टॉलेशन से बाहर निकलें?</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>खोलें</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> खोलें </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>कृपया पढ़ें और पुष्टि करें कि आप सहमत हैं।</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>फिर से इंस्टॉल करें</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>सक्रिय हो रहा है...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>अपडेट करें</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>अपडेट पूरा हुआ</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>अपडेट हो रहा है...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>फिर से इंस्टॉल करें</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> फिर से कोशिश करें </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>इंस्टॉल करने का पाथ चुनें</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>अलविदा!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>बाद में</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>इंस्टॉलर ने पाया है कि अनइंस्टॉल किया जाने वाला सॉफ़्टवेयर अभी भी चल रहा है! कृपया अनइंस्टॉल करने से पहले प्रोग्राम बंद करें।</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>गेम संसाधन हटाएँ</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>यूज़र डेटा हटाएँ</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>गेम तक तेज़ पहुँच और प्लेटफ़ॉर्म के खास फ़ायदों के लिए इसे रखें।</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>फिर मिलेंगे!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>अनइंस्टॉल पूरा हुआ</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>मुझे आपके साथ सब कुछ साझा करने का मौका ही नहीं मिला...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>साथ बिताए समय के लिए धन्यवाद... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>अनइंस्टॉल हो रहा है...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>आप जिस प्रोग्राम को अनइंस्टॉल करने की कोशिश कर रहे हैं, वह अभी चल रहा है। कृपया उसे बंद करें और फिर से कोशिश करें।</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>क्या आप वाकई %s को अनइंस्टॉल करना चाहते हैं?</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>अनइंस्टॉल करें</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>Cindrath लॉन्चर</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>Cindrath लॉन्चर बीटा</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>Cindrath लॉन्चर (डेवलपमेंट)</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>Orsand लॉन्चर</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>Orsand लॉन्चर बीटा</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>Orsand लॉन्चर (डेवलपमेंट)</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>Orsand लॉन्चर (चीन)</translation>
    </message>
</context>
</TS>
