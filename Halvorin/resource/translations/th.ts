<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="th">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>ยอมรับและดำเนินการต่อ</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>เรียกใช้อัตโนมัติเมื่อเปิดเครื่อง</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>ปิดใช้งาน</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>ตำแหน่งติดตั้ง</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>พื้นที่ในดิสก์ของคุณไม่เพียงพอ! โปรดเพิ่มพื้นที่ว่างในดิสก์แล้วลองอีกครั้ง</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>ไม่พบดิสก์นี้ โปรดเลือกดิสก์ที่ถูกต้อง</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>กำลังดาวน์โหลดและติดตั้ง...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>ดาวน์โหลดไม่สำเร็จ โปรดตรวจสอบการตั้งค่าเครือข่ายแล้วลองอีกครั้ง</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>ออก</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>พาธที่เลือกยาวเกินจำนวนอักขระที่กำหนด โปรดเลือกตำแหน่งติดตั้งอื่น</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>ฉันได้อ่านและยอมรับ </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>มีลันเชอร์เวอร์ชันล่าสุดติดตั้งอยู่ในเครื่องนี้แล้ว ต้องการเปิดหรือไม่</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>มีลันเชอร์อยู่ในพาธนี้แล้ว โปรดเลือกพาธอื่น</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>ติดตั้งเกมไว้แล้ว โปรดอย่าติดตั้งซ้ำ</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>ตัวติดตั้งตรวจพบว่าซอฟต์แวร์ที่จะติดตั้งกำลังทำงานอยู่! โปรดปิดโปรแกรมก่อนติดตั้ง</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>พื้นที่คงเหลือ: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>พื้นที่ที่ต้องใช้: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>กำหนดเอง</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>เลือกโฟลเดอร์</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>ไฟล์ในเครื่อง</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>เลือก</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>ลันเชอร์ Orsand</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>ติดตั้งไม่สำเร็จ ซอฟต์แวร์ป้องกันไวรัสอาจบล็อกกระบวนการนี้ โปรดปิดใช้งานชั่วคราวแล้วลองอีกครั้ง</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>กำลังติดตั้ง...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>ติดตั้ง</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>กำลังติดตั้ง...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>ติดตั้งเสร็จสมบูรณ์</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>โปรแกรมที่คุณต้องการอัปเดตกำลังทำงานอยู่ โปรดปิดโปรแกรมแล้วลองอีกครั้ง</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>และ</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>นโยบายความเป็นส่วนตัว</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>ฉันได้อ่านและยอมรับ</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>ข้อกำหนดในการให้บริการ</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>ยกเลิก</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>ยืนยัน</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>การแจ้งเตือน</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>ออกจากการติดตั้งหรือไม่</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>เปิด</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> เปิด </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>โปรดอ่านและยืนยันว่าคุณยอมรับ</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>ติดตั้งใหม่</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>กำลังเปิดใช้งาน...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>อัปเดต</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>อัปเดตเสร็จสมบูรณ์</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>กำลังอัปเดต...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>ติดตั้งใหม่</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> ลองอีกครั้ง </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>เลือกพาธสำหรับติดตั้ง</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>บ๊ายบาย!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>ไว้ทีหลัง</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>ตัวติดตั้งตรวจพบว่าซอฟต์แวร์ที่จะถอนการติดตั้งยังทำงานอยู่! โปรดปิดโปรแกรมก่อนถอนการติดตั้ง</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>ลบทรัพยากรเกม</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>ลบข้อมูลผู้ใช้</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>เก็บไว้เพื่อเข้าเกมได้รวดเร็วและรับสิทธิพิเศษเฉพาะบนแพลตฟอร์ม</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>แล้วพบกันใหม่!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>ถอนการติดตั้งเสร็จสมบูรณ์</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>ยังไม่ทันได้แบ่งปันอะไรกับคุณเลย...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>ขอบคุณสำหรับช่วงเวลาที่เราได้อยู่ด้วยกัน... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>กำลังถอนการติดตั้ง...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>โปรแกรมที่คุณต้องการถอนการติดตั้งกำลังทำงานอยู่ โปรดปิดโปรแกรมแล้วลองอีกครั้ง</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>คุณแน่ใจหรือไม่ว่าต้องการถอนการติดตั้ง %s</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>ถอนการติดตั้ง</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>ลันเชอร์ Cindrath</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>ลันเชอร์ Cindrath เบต้า</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>ลันเชอร์ Cindrath (รุ่นพัฒนา)</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>ลันเชอร์ Orsand</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>ลันเชอร์ Orsand เบต้า</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>ลันเชอร์ Orsand (รุ่นพัฒนา)</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>ลันเชอร์ Orsand (จีน)</translation>
    </message>
</context>
</TS>
