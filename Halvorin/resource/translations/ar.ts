<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>الموافقة والمتابعة</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>التشغيل تلقائيًا عند بدء تشغيل النظام</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>تعطيل</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>موقع التثبيت</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>لا توجد مساحة كافية على القرص المحلي! يُرجى تحرير مساحة على القرص والمحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>القرص غير موجود. يُرجى اختيار القرص الصحيح.</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>جارٍ التنزيل والتثبيت...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>فشل التنزيل. يُرجى التحقق من إعدادات الشبكة والمحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>المسار المحدد يتجاوز الحد الأقصى لعدد الأحرف. يُرجى اختيار موقع تثبيت آخر.</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>لقد قرأت ووافقت على </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>أحدث إصدار من المشغّل مثبّت بالفعل على هذا الجهاز. هل تريد فتحه؟</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>يوجد مشغّل بالفعل في هذا المسار. يُرجى اختيار مسار آخر.</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>اللعبة مثبّتة بالفعل. يُرجى عدم إعادة تثبيتها.</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>اكتشف برنامج التثبيت أن البرنامج المراد تثبيته قيد التشغيل! يُرجى إغلاق البرنامج قبل التثبيت.</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>المساحة المتبقية: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>المساحة المطلوبة: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>تخصيص</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>اختيار مجلد</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>الملفات المحلية</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>اختيار</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>مشغّل Orsand</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>فشل التثبيت. ربما حظر برنامج مكافحة الفيروسات هذه العملية. يُرجى تعطيله مؤقتًا والمحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>جارٍ التثبيت...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>تثبيت</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>جارٍ التثبيت...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>اكتمل التثبيت</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>البرنامج الذي تحاول تحديثه قيد التشغيل حاليًا. يُرجى إغلاقه والمحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>و</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>سياسة الخصوصية</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>لقد قرأت وأوافق على</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>شروط الخدمة</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>تأكيد</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>إشعار</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>هل تريد إنهاء التثبيت؟</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>فتح</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> فتح </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>يُرجى القراءة وتأكيد موافقتك.</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>إعادة التثبيت</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>جارٍ التفعيل...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>تحديث</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>اكتمل التحديث</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>جارٍ التحديث...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>إعادة التثبيت</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> إعادة المحاولة </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>اختر مسار التثبيت</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>وداعًا!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>لاحقًا</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>اكتشف برنامج التثبيت أن البرنامج المراد إلغاء تثبيته لا يزال قيد التشغيل! يُرجى إغلاق البرنامج قبل إلغاء التثبيت.</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>حذف موارد اللعبة</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>حذف بيانات المستخدم</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>احتفظ به للوصول السريع إلى الألعاب والحصول على مزايا حصرية على المنصة.</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>نراك في المرة القادمة!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>اكتمل إلغاء التثبيت</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>لم تسنح لي الفرصة لأشاركك كل شيء...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>شكرًا على الوقت الذي قضيناه معًا... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>جارٍ إلغاء التثبيت...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>البرنامج الذي تحاول إلغاء تثبيته قيد التشغيل حاليًا. يُرجى إغلاقه والمحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>هل أنت متأكد من أنك تريد إلغاء تثبيت %s؟</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>إلغاء التثبيت</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>مشغّل Cindrath</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>مشغّل Cindrath التجريبي</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>مشغّل Cindrath للمطورين</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>مشغّل Orsand</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>مشغّل Orsand التجريبي</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>مشغّل Orsand للمطورين</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>مشغّل Orsand (الصين)</translation>
    </message>
</context>
</TS>
