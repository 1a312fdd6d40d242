<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>哈哈</source>
        <translation>哈哈</translation>
    </message>
</context>
<context>
    <name>vlAddElement</name>
    <message>
        <source>add element</source>
        <translation>添加素材</translation>
    </message>
    <message>
        <source>add elements</source>
        <translation>添加素材</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>类别：</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>add elemnts</source>
        <translation>添加素材</translation>
    </message>
    <message>
        <source>Images (*.png *.jpg *.jpeg *.bmp)</source>
        <translation>图片 (*.png *.jpg *.jpeg *.bmp)</translation>
    </message>
    <message>
        <source>Double click to add element</source>
        <translation>双击添加素材</translation>
    </message>
    <message>
        <source>Import elements</source>
        <translation>导入素材</translation>
    </message>
</context>
<context>
    <name>vlAddElementClass</name>
    <message>
        <source>add element</source>
        <translation>添加素材</translation>
    </message>
    <message>
        <source>add elements</source>
        <translation>添加素材</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>类别：</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Sticker type</source>
        <translation>贴图类型</translation>
    </message>
    <message>
        <source>The group of stickers shown</source>
        <translation>显示的贴图分组</translation>
    </message>
    <message>
        <source>Adds pictures of your own as stickers</source>
        <translation>把自己的图片添加为贴图</translation>
    </message>
    <message>
        <source>Fetches new stickers</source>
        <translation>获取新的贴图</translation>
    </message>
    <message>
        <source>Stickers</source>
        <translation>贴图</translation>
    </message>
    <message>
        <source>The stickers of the chosen type</source>
        <translation>所选类型的贴图</translation>
    </message>
    <message>
        <source>Puts the chosen sticker on the photo</source>
        <translation>把所选贴图放到照片上</translation>
    </message>
    <message>
        <source>Closes the sticker library</source>
        <translation>关闭贴图库</translation>
    </message>
</context>
<context>
    <name>vlAddText</name>
    <message>
        <source>add Text and Date</source>
        <translation>添加文字和日期</translation>
    </message>
</context>
<context>
    <name>vlAddTextClass</name>
    <message>
        <source>vlAddText</source>
        <translation>添加文字和日期</translation>
    </message>
    <message>
        <source>Family:</source>
        <translation>字体：</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>大小：</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>颜色：</translation>
    </message>
    <message>
        <source>Insert Date</source>
        <translation>插入日期</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>U</source>
        <translation>U</translation>
    </message>
    <message>
        <source>I</source>
        <translation>I</translation>
    </message>
    <message>
        <source>Add Text</source>
        <translation>添加文字</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>The caption&apos;s typeface</source>
        <translation>文字的字体</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>字号</translation>
    </message>
    <message>
        <source>The caption&apos;s size in points</source>
        <translation>文字的大小（磅）</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Chooses the caption&apos;s colour</source>
        <translation>选择文字的颜色</translation>
    </message>
    <message>
        <source>Insert date</source>
        <translation>插入日期</translation>
    </message>
    <message>
        <source>Puts today&apos;s date into the caption</source>
        <translation>把今天的日期插入文字</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>粗体</translation>
    </message>
    <message>
        <source>Sets the caption in bold</source>
        <translation>文字加粗</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>下划线</translation>
    </message>
    <message>
        <source>Underlines the caption</source>
        <translation>给文字加下划线</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>斜体</translation>
    </message>
    <message>
        <source>Sets the caption in italics</source>
        <translation>文字设为斜体</translation>
    </message>
    <message>
        <source>Caption text</source>
        <translation>文字内容</translation>
    </message>
    <message>
        <source>The words put on the photo</source>
        <translation>放到照片上的文字</translation>
    </message>
    <message>
        <source>Add text</source>
        <translation>添加文字</translation>
    </message>
    <message>
        <source>Puts the caption on the photo</source>
        <translation>把文字放到照片上</translation>
    </message>
    <message>
        <source>Closes without adding a caption</source>
        <translation>关闭，不添加文字</translation>
    </message>
</context>
<context>
    <name>vlCanvasView</name>
    <message>
        <source>Can not razor!</source>
        <translation>无法裁剪！</translation>
    </message>
</context>
<context>
    <name>vlCavas</name>
    <message>
        <source>Hi,</source>
        <translation>您好，</translation>
    </message>
    <message>
        <source>Welcome to use %1 photograph editer</source>
        <translation>欢迎使用 %1 照片编辑器</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>适合</translation>
    </message>
    <message>
        <source>Crop to a print size</source>
        <translation>按冲印尺寸裁剪</translation>
    </message>
    <message>
        <source>Add text or date</source>
        <translation>添加文字或日期</translation>
    </message>
    <message>
        <source>Add a sticker</source>
        <translation>添加贴图</translation>
    </message>
    <message>
        <source>Delete the selected text or sticker</source>
        <translation>删除选中的文字或贴图</translation>
    </message>
    <message>
        <source>This photo can not be opened for editing.</source>
        <translation>这张照片无法打开编辑。</translation>
    </message>
    <message>
        <source>The edited photo could not be saved. Check the free disk space and that the folder TempImages can be written.</source>
        <translation>编辑后的照片无法保存。请检查磁盘剩余空间，以及 TempImages 文件夹是否可写。</translation>
    </message>
    <message>
        <source>The sticker could not be read.</source>
        <translation>无法读取这张贴图。</translation>
    </message>
    <message>
        <source>text change</source>
        <translation>文字修改</translation>
    </message>
    <message>
        <source>crop</source>
        <translation>裁剪</translation>
    </message>
    <message>
        <source>add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>move</source>
        <translation>移动</translation>
    </message>
    <message>
        <source>resize</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>turn</source>
        <translation>旋转</translation>
    </message>
</context>
<context>
    <name>vlCavasClass</name>
    <message>
        <source>vlCavas</source>
        <translation>照片编辑器</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>大小：</translation>
    </message>
    <message>
        <source>Angle:</source>
        <translation>角度：</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Shows the photo larger</source>
        <translation>放大显示照片</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Shows the photo smaller</source>
        <translation>缩小显示照片</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>适合</translation>
    </message>
    <message>
        <source>Fits the whole photo into the view</source>
        <translation>让整张照片适合视图</translation>
    </message>
    <message>
        <source>Turn left</source>
        <translation>向左旋转</translation>
    </message>
    <message>
        <source>Turns the photo a quarter to the left</source>
        <translation>把照片向左旋转 90 度</translation>
    </message>
    <message>
        <source>Turn right</source>
        <translation>向右旋转</translation>
    </message>
    <message>
        <source>Turns the photo a quarter to the right</source>
        <translation>把照片向右旋转 90 度</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>裁剪</translation>
    </message>
    <message>
        <source>Cuts the photo to a print size</source>
        <translation>按冲印尺寸裁剪照片</translation>
    </message>
    <message>
        <source>Add text</source>
        <translation>添加文字</translation>
    </message>
    <message>
        <source>Puts a caption on the photo</source>
        <translation>在照片上添加文字</translation>
    </message>
    <message>
        <source>Add sticker</source>
        <translation>添加贴图</translation>
    </message>
    <message>
        <source>Opens the sticker library</source>
        <translation>打开贴图库</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Removes the chosen caption or sticker</source>
        <translation>删除所选的文字或贴图</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>The chosen caption&apos;s or sticker&apos;s size in percent</source>
        <translation>所选文字或贴图的大小（百分比）</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>The chosen caption&apos;s or sticker&apos;s angle in degrees</source>
        <translation>所选文字或贴图的角度（度）</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Keeps the edited photo</source>
        <translation>保留编辑后的照片</translation>
    </message>
    <message>
        <source>Closes the editor without keeping the changes</source>
        <translation>关闭编辑器，不保留修改</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Takes back the last change</source>
        <translation>撤销上一次修改</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Makes the change taken back again</source>
        <translation>恢复撤销的修改</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>How large the photo is shown</source>
        <translation>照片显示的大小</translation>
    </message>
</context>
<context>
    <name>vlCloseQuestion</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>The photo has changes that are not saved yet. Save them?</source>
        <translation>照片的修改还没有保存，要保存吗？</translation>
    </message>
</context>
<context>
    <name>vlDraftOffer</name>
    <message>
        <source>Your last edit of %1 was not saved. Keep it?</source>
        <translation>上次对 %1 的编辑没有保存。要保留吗？</translation>
    </message>
</context>
<context>
    <name>vlEditHistory</name>
    <message>
        <source>Undo %1</source>
        <translation>撤销%1</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>重做%1</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
</context>
<context>
    <name>vlFailureText</name>
    <message>
        <source>The site did not give these photos a place in its storage.</source>
        <translation>网站没有为这些照片分配存储位置。</translation>
    </message>
    <message>
        <source>The storage service refused the signature or the date of the request; check the computer&apos;s clock.</source>
        <translation>存储服务拒绝了请求的签名或日期，请检查电脑的时钟。</translation>
    </message>
    <message>
        <source>The storage service refused the checksum: the photo arrived damaged.</source>
        <translation>存储服务拒绝了校验值：照片在传输中损坏。</translation>
    </message>
    <message>
        <source>The storage service refused these photos.</source>
        <translation>存储服务拒绝了这些照片。</translation>
    </message>
    <message>
        <source>No answer came in time; check the network connection.</source>
        <translation>等待回应超时，请检查网络连接。</translation>
    </message>
    <message>
        <source>The site refused to add these photos to the album.</source>
        <translation>网站拒绝把这些照片加入相册。</translation>
    </message>
    <message>
        <source>The file was moved, deleted or could not be read.</source>
        <translation>文件已被移动、删除或无法读取。</translation>
    </message>
    <message>
        <source>These photos were not sent.</source>
        <translation>这些照片没有发送。</translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s): </source>
        <translation>
            <numerusform>%n 张照片：</numerusform>
        </translation>
    </message>
    <message>
        <source>The site did not answer whether it added these photos, and the album&apos;s count cannot tell; check the album on the site before uploading them again.</source>
        <translation>网站没有回复是否已添加这些照片，相册的照片数也无法判断；请先在网站上查看相册，再决定是否重新上传。</translation>
    </message>
    <message>
        <source>The proxy refused the password.</source>
        <translation>代理服务器拒绝了密码。</translation>
    </message>
</context>
<context>
    <name>vlFileList</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>You can not select more then 500 photos!</source>
        <translation>最多只能选择 500 张照片！</translation>
    </message>
    <message>
        <source>Click &quot;Select Files&quot; button or drag photos to this widget</source>
        <translation>点击“选择文件”按钮，或把照片拖到这里</translation>
    </message>
</context>
<context>
    <name>vlFileNodeUI</name>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Photo info</source>
        <translation>照片信息</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>全屏</translation>
    </message>
    <message>
        <source>Photo had uploaded!</source>
        <translation>照片已上传过！</translation>
    </message>
    <message>
        <source>Photo upload failed!</source>
        <translation>照片上传失败！</translation>
    </message>
    <message>
        <source>Takes the photo out of the list</source>
        <translation>把照片移出列表</translation>
    </message>
    <message>
        <source>Opens the photo in the editor</source>
        <translation>在编辑器中打开照片</translation>
    </message>
    <message>
        <source>Shows the photo&apos;s size, camera and date</source>
        <translation>显示照片的尺寸、相机和日期</translation>
    </message>
    <message>
        <source>Shows the photo on the whole screen</source>
        <translation>全屏显示照片</translation>
    </message>
    <message>
        <source>Photo name</source>
        <translation>照片名称</translation>
    </message>
    <message>
        <source>The name the photo gets on the site</source>
        <translation>照片在网站上的名称</translation>
    </message>
</context>
<context>
    <name>vlJournalNotices</name>
    <message>
        <source>The upload history could not be read (%1); it was moved aside to %2 and a new one was started.</source>
        <translation>无法读取上传记录（%1）；原文件已移到 %2，并已新建一份上传记录。</translation>
    </message>
    <message>
        <source>The upload history (data/history.sqlite) could not be opened or made (%1); no upload can start until it can be written.</source>
        <translation>无法打开或新建上传记录 data/history.sqlite（%1）；在它可以写入之前无法开始上传。</translation>
    </message>
    <message>
        <source>The upload history (data/history.sqlite) could not be written: %1. The photos being sent are finished; no other photo is started.</source>
        <translation>无法写入上传记录 data/history.sqlite：%1。正在发送的照片会完成，不再开始其他照片。</translation>
    </message>
    <message>
        <source>The upload history (data/history.sqlite) cannot be written: %1. No upload starts until it can.</source>
        <translation>无法写入上传记录 data/history.sqlite：%1。在它可以写入之前不会开始上传。</translation>
    </message>
    <message>
        <source>The upload history (data/history.sqlite) was written by a newer version of the program and is left as it is for it; no upload can start with this version.</source>
        <translation>上传记录 data/history.sqlite 由更新版本的程序写入，已原样保留给该版本；此版本无法开始上传。</translation>
    </message>
    <message>
        <source>The end of the upload history&apos;s step log could not be read; it was kept in %1. Photos whose registration it may have recorded are checked against the album&apos;s count first.</source>
        <translation>上传记录的步骤日志末尾无法读取，已保存在 %1。它可能记录过登记的照片会先与相册的照片数核对。</translation>
    </message>
    <message>
        <source>Another copy of the program is working in this folder; this one starts no upload and leaves the folder&apos;s upload history and kept photos alone.</source>
        <translation>另一个本程序正在此文件夹中工作；这一个不会开始上传，也不会改动此文件夹的上传记录和保留的照片。</translation>
    </message>
</context>
<context>
    <name>vlLogin</name>
    <message>
        <source>Please enter your email&amp;password</source>
        <translation>请输入您的邮箱和密码</translation>
    </message>
    <message>
        <source>Please enter you Email!</source>
        <translation>请输入您的邮箱！</translation>
    </message>
    <message>
        <source>User name error!</source>
        <translation>用户名有误！</translation>
    </message>
    <message>
        <source>Please enter you password!</source>
        <translation>请输入您的密码！</translation>
    </message>
    <message>
        <source>You account or password may be error!</source>
        <translation>您的账号或密码可能有误！</translation>
    </message>
    <message>
        <source>Not encrypted: your password is sent readable to this site</source>
        <translation>未加密：您的密码将以明文发送到此网站</translation>
    </message>
</context>
<context>
    <name>vlLoginClass</name>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>邮箱：</translation>
    </message>
    <message>
        <source>Here is your email registed in tavrel</source>
        <translation>请填写您注册时使用的邮箱</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密码：</translation>
    </message>
    <message>
        <source>forget </source>
        <translation>忘记密码？</translation>
    </message>
    <message>
        <source>Click Here</source>
        <translation>点击这里</translation>
    </message>
    <message>
        <source>autoLogin</source>
        <translation>自动登录</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>Your e-mail address or user name on the site</source>
        <translation>您在网站上的电子邮件地址或用户名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Your password on the site</source>
        <translation>您在网站上的密码</translation>
    </message>
    <message>
        <source>Forgot password</source>
        <translation>忘记密码</translation>
    </message>
    <message>
        <source>Opens the site&apos;s page to get a new password</source>
        <translation>打开网站上重设密码的页面</translation>
    </message>
    <message>
        <source>Log in automatically</source>
        <translation>自动登录</translation>
    </message>
    <message>
        <source>Keeps the password and logs in at every start</source>
        <translation>保存密码，每次启动时自动登录</translation>
    </message>
    <message>
        <source>Log in</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Logs in to the site</source>
        <translation>登录网站</translation>
    </message>
    <message>
        <source>Closes without logging in</source>
        <translation>关闭，不登录</translation>
    </message>
</context>
<context>
    <name>vlMainWnd</name>
    <message>
        <source>You can not select more then 500 photos!</source>
        <translation>最多只能选择 500 张照片！</translation>
    </message>
    <message>
        <source>Do you want clear all photo?</source>
        <translation>要清除全部照片吗？</translation>
    </message>
    <message>
        <source>It&apos;s uploading image.Do you want cancel uploading?</source>
        <translation>正在上传照片。要取消上传吗？</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Do you want upload photos next time?</source>
        <translation>下次启动时继续上传这些照片吗？</translation>
    </message>
    <message>
        <source>Photo list</source>
        <translation>照片列表</translation>
    </message>
    <message>
        <source>The photos to upload; drop photos here</source>
        <translation>要上传的照片；可把照片拖放到这里</translation>
    </message>
    <message>
        <source>Add photos</source>
        <translation>添加照片</translation>
    </message>
    <message>
        <source>Chooses photos to add to the list</source>
        <translation>选择要加入列表的照片</translation>
    </message>
</context>
<context>
    <name>vlMessageBox</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
</context>
<context>
    <name>vlMessageBoxClass</name>
    <message>
        <source>vlMessageBox</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Agrees</source>
        <translation>同意</translation>
    </message>
    <message>
        <source>OK to all</source>
        <translation>全部确定</translation>
    </message>
    <message>
        <source>Agrees for every such case</source>
        <translation>对所有同类情况同意</translation>
    </message>
    <message>
        <source>Declines</source>
        <translation>拒绝</translation>
    </message>
</context>
<context>
    <name>vlNewAlbums</name>
    <message>
        <source>Create New Albums</source>
        <translation>创建新相册</translation>
    </message>
    <message>
        <source>Network error!</source>
        <translation>网络错误！</translation>
    </message>
    <message>
        <source>Create Albums failed!</source>
        <translation>创建相册失败！</translation>
    </message>
</context>
<context>
    <name>vlNewAlbumsClass</name>
    <message>
        <source>Create New Albums</source>
        <translation>创建新相册</translation>
    </message>
    <message>
        <source>Album name:</source>
        <translation>相册名称：</translation>
    </message>
    <message>
        <source>Cag:</source>
        <translation>分类：</translation>
    </message>
    <message>
        <source>Private:</source>
        <translation>权限：</translation>
    </message>
    <message>
        <source>public</source>
        <translation>公开</translation>
    </message>
    <message>
        <source>private</source>
        <translation>私有</translation>
    </message>
    <message>
        <source>Descripte:</source>
        <translation>描述：</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Album name</source>
        <translation>相册名称</translation>
    </message>
    <message>
        <source>The new album&apos;s name</source>
        <translation>新相册的名称</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>分类</translation>
    </message>
    <message>
        <source>The new album&apos;s category</source>
        <translation>新相册的分类</translation>
    </message>
    <message>
        <source>Public</source>
        <translation>公开</translation>
    </message>
    <message>
        <source>Everyone may see the album</source>
        <translation>所有人都可以看到相册</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>私有</translation>
    </message>
    <message>
        <source>Only you see the album</source>
        <translation>只有您能看到相册</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>A few words about the album</source>
        <translation>关于相册的简短介绍</translation>
    </message>
    <message>
        <source>Creates the album</source>
        <translation>创建相册</translation>
    </message>
    <message>
        <source>Closes without creating an album</source>
        <translation>关闭，不创建相册</translation>
    </message>
</context>
<context>
    <name>vlOpenedFiles</name>
    <message>
        <source>These files were not added (not photos of a known kind, or past the limit of 500 photos):</source>
        <translation>以下文件没有添加（不是可识别格式的照片，或超过了 500 张照片的上限）：</translation>
    </message>
</context>
<context>
    <name>vlPhotoInfo</name>
    <message>
        <source>Name:</source>
        <translation>名称：</translation>
    </message>
    <message>
        <source>Photo size:</source>
        <translation>照片尺寸：</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>大小：</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>日期：</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>型号：</translation>
    </message>
    <message>
        <source>company:</source>
        <translation>厂商：</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>路径：</translation>
    </message>
    <message>
        <source>photo info</source>
        <translation>照片信息</translation>
    </message>
    <message>
        <source>pix</source>
        <translation>像素</translation>
    </message>
    <message>
        <source>Location:</source>
        <translation>拍摄地点：</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>yes, shared</source>
        <translation>有，随照片上传</translation>
    </message>
    <message>
        <source>yes, not shared</source>
        <translation>有，不上传</translation>
    </message>
</context>
<context>
    <name>vlPhotoInfoClass</name>
    <message>
        <source>vlPhotoInfo</source>
        <translation>照片信息</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名称：</translation>
    </message>
    <message>
        <source>Photo size:</source>
        <translation>照片尺寸：</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>大小：</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>日期：</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>型号：</translation>
    </message>
    <message>
        <source>company:</source>
        <translation>厂商：</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>路径：</translation>
    </message>
    <message>
        <source>Location:</source>
        <translation>拍摄地点：</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Closes the photo information</source>
        <translation>关闭照片信息</translation>
    </message>
</context>
<context>
    <name>vlPlayer</name>
    <message>
        <source>Speed:</source>
        <translation>速度：</translation>
    </message>
</context>
<context>
    <name>vlPlayerClass</name>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>How long each photo is shown</source>
        <translation>每张照片显示的时间</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一张</translation>
    </message>
    <message>
        <source>Shows the photo before</source>
        <translation>显示上一张照片</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Starts the slideshow</source>
        <translation>开始幻灯片放映</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Stops the slideshow</source>
        <translation>暂停幻灯片放映</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一张</translation>
    </message>
    <message>
        <source>Shows the next photo</source>
        <translation>显示下一张照片</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Ends the slideshow</source>
        <translation>结束幻灯片放映</translation>
    </message>
</context>
<context>
    <name>vlProxyPasswordBox</name>
    <message>
        <source>The proxy %1 refused the password. Enter its user name and password again.</source>
        <translation>代理服务器 %1 拒绝了密码。请重新输入用户名和密码。</translation>
    </message>
    <message>
        <source>The proxy %1 asks for a user name and password.</source>
        <translation>代理服务器 %1 需要用户名和密码。</translation>
    </message>
    <message>
        <source>Proxy</source>
        <translation>代理服务器</translation>
    </message>
    <message>
        <source>User name:</source>
        <translation>用户名：</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密码：</translation>
    </message>
</context>
<context>
    <name>vlRazorDialog</name>
    <message>
        <source>5S</source>
        <translation>5寸</translation>
    </message>
    <message>
        <source>6S</source>
        <translation>6寸</translation>
    </message>
    <message>
        <source>Full 6S</source>
        <translation>6寸满版</translation>
    </message>
    <message>
        <source>7S</source>
        <translation>7寸</translation>
    </message>
    <message>
        <source>8S</source>
        <translation>8寸</translation>
    </message>
    <message>
        <source>10S</source>
        <translation>10寸</translation>
    </message>
    <message>
        <source>12S</source>
        <translation>12寸</translation>
    </message>
    <message>
        <source>16S</source>
        <translation>16寸</translation>
    </message>
    <message>
        <source>18S</source>
        <translation>18寸</translation>
    </message>
    <message>
        <source>20S</source>
        <translation>20寸</translation>
    </message>
    <message>
        <source>24S</source>
        <translation>24寸</translation>
    </message>
    <message>
        <source>30S</source>
        <translation>30寸</translation>
    </message>
    <message>
        <source>40S</source>
        <translation>40寸</translation>
    </message>
    <message>
        <source>Select size</source>
        <translation>选择尺寸</translation>
    </message>
    <message>
        <source>Image is too small for this size</source>
        <translation>照片太小，不适合此尺寸</translation>
    </message>
</context>
<context>
    <name>vlRazorDialogClass</name>
    <message>
        <source>vlRazorDialog</source>
        <translation>选择尺寸</translation>
    </message>
    <message>
        <source>Click OK to razor photo</source>
        <translation>点击确定裁剪照片</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>大小：</translation>
    </message>
    <message>
        <source>Hor</source>
        <translation>横向</translation>
    </message>
    <message>
        <source>Ver</source>
        <translation>纵向</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Print size</source>
        <translation>冲印尺寸</translation>
    </message>
    <message>
        <source>The print size the crop frame keeps to</source>
        <translation>裁剪框保持的冲印尺寸</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>横向</translation>
    </message>
    <message>
        <source>The crop frame lies wide</source>
        <translation>裁剪框横放</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>纵向</translation>
    </message>
    <message>
        <source>The crop frame stands tall</source>
        <translation>裁剪框竖放</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Crops the photo to the frame</source>
        <translation>按裁剪框裁剪照片</translation>
    </message>
    <message>
        <source>Leaves the photo uncropped</source>
        <translation>不裁剪照片</translation>
    </message>
</context>
<context>
    <name>vlRunChecks</name>
    <message>
        <source>Cann&apos;t upload more than 500 images</source>
        <translation>一次最多只能上传 500 张照片</translation>
    </message>
    <message>
        <source>You can upload</source>
        <translation>每个相册最多只能有 </translation>
    </message>
    <message>
        <source>photos.</source>
        <translation> 张照片。</translation>
    </message>
    <message>
        <source>You can upload </source>
        <translation>您还可以上传 </translation>
    </message>
    <message>
        <source> photos.Do you want upload front photo?</source>
        <translation> 张照片。要上传前面的照片吗？</translation>
    </message>
</context>
<context>
    <name>vlRunNotice</name>
    <message>
        <source>Upload finished</source>
        <translation>上传完成</translation>
    </message>
    <message>
        <source>%1 photos uploaded, %2 failed.</source>
        <translation>已上传 %1 张照片，%2 张失败。</translation>
    </message>
</context>
<context>
    <name>vlRunOutcome</name>
    <message>
        <source>The site did not give the storage account, so no photo could be sent. Check the network connection and upload again.</source>
        <translation>网站没有提供存储账号，所以没有发送任何照片。请检查网络连接后重新上传。</translation>
    </message>
</context>
<context>
    <name>vlRunProgress</name>
    <message>
        <source>%1 of %2 photos</source>
        <translation>%1 / %2 张照片</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>剩余 %1</translation>
    </message>
</context>
<context>
    <name>vlRunResume</name>
    <message>
        <source>The last upload was interrupted: %1 photo(s) finished, %2 stored photo(s) being registered now without sending them again, %3 photo(s) back in the list waiting to be uploaded.</source>
        <translation>上次上传被中断：已完成 %1 张照片；%2 张已存储的照片正在登记，无需重新发送；%3 张照片已放回列表，等待上传。</translation>
    </message>
    <message>
        <source>%1 photo(s) may already be in the album and were kept aside; check the album on the site (error.txt names them).</source>
        <translation>%1 张照片可能已在相册中，已暂时搁置；请在网站上查看相册（error.txt 中列出了这些照片）。</translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) were counted as in the album from its count alone (its photos are not named); check the album on the site (error.txt names them).</source>
        <translation>
            <numerusform>%n 张照片仅凭相册的照片数被算作已在相册中（照片数无法指明是哪几张）；请到网站上查看相册（error.txt 列出了它们）。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) could not be checked against the album (it could not be recounted); the next start checks them again.</source>
        <translation>
            <numerusform>%n 张照片无法与相册核对（相册的照片数无法重新统计）；下次启动时会再次核对。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>vlSelectFiles</name>
    <message>
        <source>select all</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Select images</source>
        <translation>选择照片</translation>
    </message>
    <message>
        <source>You select </source>
        <translation>您选择了 </translation>
    </message>
    <message>
        <source>files</source>
        <translation> 个文件</translation>
    </message>
    <message>
        <source>, sum of size </source>
        <translation>，总大小 </translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>You can not select more then 500 photos!</source>
        <translation>最多只能选择 500 张照片！</translation>
    </message>
    <message>
        <source>You must select a photo!</source>
        <translation>请至少选择一张照片！</translation>
    </message>
</context>
<context>
    <name>vlSelectFilesClass</name>
    <message>
        <source>vlSelectFiles</source>
        <translation>选择照片</translation>
    </message>
    <message>
        <source>select all</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>The folders to choose photos from</source>
        <translation>从中选择照片的文件夹</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Ticks every photo of the folder</source>
        <translation>勾选文件夹中的全部照片</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>照片</translation>
    </message>
    <message>
        <source>The photos of the chosen folder; Space ticks the current one</source>
        <translation>所选文件夹中的照片；按空格键勾选当前照片</translation>
    </message>
    <message>
        <source>Adds the ticked photos to the list</source>
        <translation>把勾选的照片加入列表</translation>
    </message>
    <message>
        <source>Closes without adding photos</source>
        <translation>关闭，不添加照片</translation>
    </message>
</context>
<context>
    <name>vlSession</name>
    <message>
        <source>P</source>
        <translation>张</translation>
    </message>
    <message>
        <source>Please login!</source>
        <translation>请先登录！</translation>
    </message>
    <message>
        <source>%1 is reached without encryption: your e-mail and password would cross the network readable by anyone on the way. Sign in automatically anyway?</source>
        <translation>%1 的连接未加密：您的邮箱和密码将以明文在网络上传输，途经之处任何人都能读到。仍要自动登录吗？</translation>
    </message>
</context>
<context>
    <name>vlSkin</name>
    <message>
        <source>OK</source>
        <extracomment>skin picture ok.png (85 x 25)</extracomment>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <extracomment>skin picture cancel.png (85 x 25), s_btn_cancel.png (49 x 21), c_btn_cancel.png (100 x 32)</extracomment>
        <translation>取消</translation>
    </message>
    <message>
        <source>Yes</source>
        <extracomment>skin picture yes.png (85 x 25)</extracomment>
        <translation>是</translation>
    </message>
    <message>
        <source>Yes to All</source>
        <extracomment>skin picture allYes.png (85 x 25)</extracomment>
        <translation>全部是</translation>
    </message>
    <message>
        <source>No</source>
        <extracomment>skin picture no.png (85 x 25)</extracomment>
        <translation>否</translation>
    </message>
    <message>
        <source>No to All</source>
        <extracomment>skin picture allNo.png (85 x 25)</extracomment>
        <translation>全部否</translation>
    </message>
    <message>
        <source>Next time</source>
        <extracomment>skin picture autoLoad.png (85 x 25)</extracomment>
        <translation>下次继续</translation>
    </message>
    <message>
        <source>Don&apos;t keep</source>
        <extracomment>skin picture noLoad.png (85 x 25)</extracomment>
        <translation>不保留</translation>
    </message>
    <message>
        <source>Re-upload</source>
        <extracomment>skin picture reUpload.png (85 x 25)</extracomment>
        <translation>重新上传</translation>
    </message>
    <message>
        <source>Import</source>
        <extracomment>skin picture import.png (85 x 25)</extracomment>
        <translation>导入</translation>
    </message>
    <message>
        <source>Update</source>
        <extracomment>skin picture download.png (85 x 25)</extracomment>
        <translation>更新</translation>
    </message>
    <message>
        <source>Select Files</source>
        <extracomment>skin picture addPhoto.png (85 x 25)</extracomment>
        <translation>选择文件</translation>
    </message>
    <message>
        <source>View</source>
        <extracomment>skin picture view.png (60 x 25)</extracomment>
        <translation>视图</translation>
    </message>
    <message>
        <source>Upload</source>
        <extracomment>skin picture upload.png (85 x 25)</extracomment>
        <translation>上传</translation>
    </message>
    <message>
        <source>Cancel Upload</source>
        <extracomment>skin picture cancelUpload.png (85 x 25)</extracomment>
        <translation>取消上传</translation>
    </message>
    <message>
        <source>Login</source>
        <extracomment>skin picture login.png (44 x 17)</extracomment>
        <translation>登录</translation>
    </message>
    <message>
        <source>Logout</source>
        <extracomment>skin picture logout.png (44 x 17)</extracomment>
        <translation>退出</translation>
    </message>
    <message>
        <source>Sign up</source>
        <extracomment>skin picture register.png (44 x 17)</extracomment>
        <translation>注册</translation>
    </message>
    <message>
        <source>Help</source>
        <extracomment>skin picture help.png (44 x 17)</extracomment>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Add Photos</source>
        <extracomment>skin picture addPhotoBig.png (173 x 58)</extracomment>
        <translation>添加照片</translation>
    </message>
    <message>
        <source>No photos in this folder</source>
        <extracomment>skin picture noSelectImage.PNG (220 x 124)</extracomment>
        <translation>此文件夹中没有照片</translation>
    </message>
    <message>
        <source>Add</source>
        <extracomment>skin picture s_btn_add.png (49 x 21)</extracomment>
        <translation>添加</translation>
    </message>
    <message>
        <source>PHOTO UPLOADER</source>
        <extracomment>skin picture logo.png (200 x 45)</extracomment>
        <translation>照片上传工具</translation>
    </message>
    <message>
        <source>Exit</source>
        <extracomment>skin picture exit.png (64 x 64)</extracomment>
        <translation>退出</translation>
    </message>
    <message>
        <source>Save</source>
        <extracomment>skin picture save.png (85 x 25), c_btn_save.png (100 x 32)</extracomment>
        <translation>保存</translation>
    </message>
    <message>
        <source>Zoom</source>
        <extracomment>skin picture e_f_display.jpg (231 x 120)</extracomment>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Rotate</source>
        <extracomment>skin picture e_f_modify.jpg (231 x 120)</extracomment>
        <translation>旋转</translation>
    </message>
    <message>
        <source>Loading photo…</source>
        <extracomment>skin picture loading.png (160 x 76)</extracomment>
        <translation>正在载入照片…</translation>
    </message>
    <message>
        <source>Discard</source>
        <extracomment>skin picture discard.png (85 x 25)</extracomment>
        <translation>放弃</translation>
    </message>
    <message>
        <source>Keep editing</source>
        <extracomment>skin picture keepEditing.png (85 x 25)</extracomment>
        <translation>继续编辑</translation>
    </message>
</context>
<context>
    <name>vlSleepGuard</name>
    <message>
        <source>Uploading photos</source>
        <translation>正在上传照片</translation>
    </message>
</context>
<context>
    <name>vlStatusBar</name>
    <message>
        <source>Share where photos were taken</source>
        <translation>上传拍摄地点</translation>
    </message>
    <message>
        <source>Unticked, the GPS position and the place names in your photos stay on this computer</source>
        <translation>不勾选时，照片中的GPS位置和地名只留在这台电脑上</translation>
    </message>
</context>
<context>
    <name>vlStatusBarClass</name>
    <message>
        <source>vlStatusBar</source>
        <translation>状态栏</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>显示：</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>小图</translation>
    </message>
    <message>
        <source>Big</source>
        <translation>大图</translation>
    </message>
    <message>
        <source>Remove Selected</source>
        <translation>移除选中</translation>
    </message>
    <message>
        <source>Remove All</source>
        <translation>全部移除</translation>
    </message>
    <message>
        <source>Small icons</source>
        <translation>小图标</translation>
    </message>
    <message>
        <source>Shows the photos as small icons</source>
        <translation>以小图标显示照片</translation>
    </message>
    <message>
        <source>Big icons</source>
        <translation>大图标</translation>
    </message>
    <message>
        <source>Shows the photos as big icons</source>
        <translation>以大图标显示照片</translation>
    </message>
    <message>
        <source>Remove selected</source>
        <translation>移除所选</translation>
    </message>
    <message>
        <source>Takes the ticked photos out of the list</source>
        <translation>把勾选的照片移出列表</translation>
    </message>
    <message>
        <source>Remove all</source>
        <translation>全部移除</translation>
    </message>
    <message>
        <source>Takes every photo out of the list</source>
        <translation>把全部照片移出列表</translation>
    </message>
</context>
<context>
    <name>vlTitleBar</name>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Minimizes the window</source>
        <translation>最小化窗口</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Maximizes the window, or restores it</source>
        <translation>最大化或还原窗口</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Closes the window</source>
        <translation>关闭窗口</translation>
    </message>
</context>
<context>
    <name>vlTlsProblem</name>
    <message>
        <source>its certificate has expired</source>
        <translation>它的证书已过期</translation>
    </message>
    <message>
        <source>its certificate is not valid yet (is the computer&apos;s clock right?)</source>
        <translation>它的证书尚未生效（电脑的时钟是否正确？）</translation>
    </message>
    <message>
        <source>its certificate was issued for another name</source>
        <translation>它的证书是为另一个名称颁发的</translation>
    </message>
    <message>
        <source>its certificate was not issued by an authority this computer trusts</source>
        <translation>它的证书不是由本机信任的机构颁发的</translation>
    </message>
    <message>
        <source>its certificate has been revoked</source>
        <translation>它的证书已被吊销</translation>
    </message>
    <message>
        <source>its certificate is not valid</source>
        <translation>它的证书无效</translation>
    </message>
    <message>
        <source>it did not set up a secure connection</source>
        <translation>它没有建立安全连接</translation>
    </message>
    <message>
        <source>The secure connection to %1 was refused: %2. Nothing was sent to it.</source>
        <translation>已拒绝与 %1 的安全连接：%2。没有向它发送任何内容。</translation>
    </message>
</context>
<context>
    <name>vlToolPanel</name>
    <message>
        <source>Welcome to </source>
        <translation>欢迎来到 </translation>
    </message>
    <message>
        <source>Samll Icon mode</source>
        <translation>小图标模式</translation>
    </message>
    <message>
        <source>Big Icon mode</source>
        <translation>大图标模式</translation>
    </message>
    <message>
        <source>List mode</source>
        <translation>列表模式</translation>
    </message>
    <message>
        <source>Play mode</source>
        <translation>播放模式</translation>
    </message>
    <message>
        <source>Hi,</source>
        <translation>您好，</translation>
    </message>
    <message>
        <source> Welcome </source>
        <translation> 欢迎您 </translation>
    </message>
    <message>
        <source>Hi, Welcome </source>
        <translation>您好，欢迎您 </translation>
    </message>
</context>
<context>
    <name>vlToolPanelClass</name>
    <message>
        <source>vlToolPanel</source>
        <translation>工具栏</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>注册</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Photo upload to:</source>
        <translation>照片上传到：</translation>
    </message>
    <message>
        <source>Create Album</source>
        <translation>创建相册</translation>
    </message>
    <message>
        <source>Select Files</source>
        <translation>选择文件</translation>
    </message>
    <message>
        <source>View mode</source>
        <translation>显示方式</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>Log in</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Logs in to the site, or out</source>
        <translation>登录或退出网站</translation>
    </message>
    <message>
        <source>Opens the site&apos;s page to become a member</source>
        <translation>打开网站的注册页面</translation>
    </message>
    <message>
        <source>Opens the site&apos;s help pages</source>
        <translation>打开网站的帮助页面</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Minimizes the window</source>
        <translation>最小化窗口</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Maximizes the window, or restores it</source>
        <translation>最大化或还原窗口</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Closes the program</source>
        <translation>关闭程序</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>相册</translation>
    </message>
    <message>
        <source>The album the photos are uploaded into</source>
        <translation>照片上传到的相册</translation>
    </message>
    <message>
        <source>Create album</source>
        <translation>创建相册</translation>
    </message>
    <message>
        <source>Makes a new album on the site</source>
        <translation>在网站上创建新相册</translation>
    </message>
    <message>
        <source>Chooses how the photos are shown, or starts a slideshow</source>
        <translation>选择照片的显示方式，或开始幻灯片放映</translation>
    </message>
    <message>
        <source>Add photos</source>
        <translation>添加照片</translation>
    </message>
    <message>
        <source>Chooses photos to add to the list</source>
        <translation>选择要加入列表的照片</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>上传</translation>
    </message>
    <message>
        <source>Uploads the ticked photos into the album, or stops the upload</source>
        <translation>把勾选的照片上传到相册，或停止上传</translation>
    </message>
</context>
<context>
    <name>vlTreeView</name>
    <message>
        <source>File System</source>
        <translation>文件系统</translation>
    </message>
</context>
<context>
    <name>vlUpdate</name>
    <message>
        <source>Updating</source>
        <translation>正在更新</translation>
    </message>
    <message>
        <source>Check download...</source>
        <translation>正在检查下载...</translation>
    </message>
    <message>
        <source>No files to download.Click cancel to continue!</source>
        <translation>没有需要下载的文件。请点击取消继续！</translation>
    </message>
    <message>
        <source>Download files</source>
        <translation>正在下载文件</translation>
    </message>
    <message>
        <source>Download Complete</source>
        <translation>下载完成</translation>
    </message>
    <message>
        <source>Download failed!</source>
        <translation>下载失败！</translation>
    </message>
    <message>
        <source>An earlier update could not be finished: %1 is in the way. The old stickers come back once it is gone; until then no update can start.</source>
        <translation>上一次更新未能完成：%1 挡住了原来的文件。它移走后，原来的贴图会恢复；在此之前无法开始新的更新。</translation>
    </message>
</context>
<context>
    <name>vlUpdateClass</name>
    <message>
        <source>Updating</source>
        <translation>正在更新</translation>
    </message>
    <message>
        <source>Check download...</source>
        <translation>正在检查下载...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Stops the update</source>
        <translation>停止更新</translation>
    </message>
</context>
<context>
    <name>vlUpdateFetcher</name>
    <message>
        <source>The proxy %1 refused the password.</source>
        <translation>代理服务器 %1 拒绝了密码。</translation>
    </message>
    <message>
        <source>The proxy %1 refused to connect to the update server %2 (%3).</source>
        <translation>代理服务器 %1 拒绝连接到更新服务器 %2（%3）。</translation>
    </message>
</context>
<context>
    <name>vlUploadAgainBox</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>This photo has been upload.Do you want upload again?</source>
        <translation>这张照片已经上传过。要再上传一次吗？</translation>
    </message>
    <message>
        <source>This photo was uploaded to the album &quot;%1&quot; on %2. Do you want upload again?</source>
        <translation>这张照片已于 %2 上传到相册“%1”。要再次上传吗？</translation>
    </message>
</context>
<context>
    <name>vlUploadAgainBoxClass</name>
    <message>
        <source>Yes all</source>
        <translation>全部是</translation>
    </message>
    <message>
        <source>No all</source>
        <translation>全部否</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>Uploads this photo again</source>
        <translation>再次上传这张照片</translation>
    </message>
    <message>
        <source>Yes to all</source>
        <translation>全部是</translation>
    </message>
    <message>
        <source>Uploads every such photo again</source>
        <translation>再次上传所有这样的照片</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Leaves this photo out</source>
        <translation>不上传这张照片</translation>
    </message>
    <message>
        <source>No to all</source>
        <translation>全部否</translation>
    </message>
    <message>
        <source>Leaves every such photo out</source>
        <translation>不上传所有这样的照片</translation>
    </message>
</context>
<context>
    <name>vlUploadComplete</name>
    <message>
        <source>Upload complete</source>
        <translation>上传完成</translation>
    </message>
    <message>
        <source>Congraturations!You have uploaded </source>
        <translation>恭喜！您已上传 </translation>
    </message>
    <message>
        <source>photographs to &quot;</source>
        <translation> 张照片到“</translation>
    </message>
    <message>
        <source>&quot;. You can select:</source>
        <translation>”。您可以选择：</translation>
    </message>
    <message>
        <source>visit</source>
        <translation>访问</translation>
    </message>
</context>
<context>
    <name>vlUploadCompleteClass</name>
    <message>
        <source>Upload complete</source>
        <translation>上传完成</translation>
    </message>
    <message>
        <source>visit</source>
        <translation>访问</translation>
    </message>
    <message>
        <source>print photograph</source>
        <translation>冲印照片</translation>
    </message>
    <message>
        <source>continue to upload</source>
        <translation>继续上传</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Visit the album</source>
        <translation>访问相册</translation>
    </message>
    <message>
        <source>Opens the album on the site</source>
        <translation>在网站上打开相册</translation>
    </message>
    <message>
        <source>Print photos</source>
        <translation>冲印照片</translation>
    </message>
    <message>
        <source>Opens the site&apos;s print order</source>
        <translation>打开网站的冲印订单</translation>
    </message>
    <message>
        <source>Continue uploading</source>
        <translation>继续上传</translation>
    </message>
    <message>
        <source>Stays in the program</source>
        <translation>留在程序中</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Does what is chosen above</source>
        <translation>执行上面所选的操作</translation>
    </message>
</context>
<context>
    <name>vlUploadFailed</name>
    <message>
        <source>Upload complete</source>
        <translation>上传完成</translation>
    </message>
    <message>
        <source>Successed upload</source>
        <translation>成功上传 </translation>
    </message>
    <message>
        <source> photo,</source>
        <translation> 张照片</translation>
    </message>
    <message>
        <source>has</source>
        <translation>，</translation>
    </message>
    <message>
        <source> failed</source>
        <translation> 张失败</translation>
    </message>
</context>
<context>
    <name>vlUploadFailedClass</name>
    <message>
        <source>Upload complete</source>
        <translation>上传完成</translation>
    </message>
    <message>
        <source>Re-upload</source>
        <translation>重新上传</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Upload again</source>
        <translation>重新上传</translation>
    </message>
    <message>
        <source>Uploads the failed photos again</source>
        <translation>重新上传失败的照片</translation>
    </message>
    <message>
        <source>Leaves the failed photos</source>
        <translation>放弃失败的照片</translation>
    </message>
</context>
<context>
    <name>vlUploadQuestions</name>
    <message numerus="yes">
        <source>%n photo(s) may already be in the album: the site did not answer their registration and the album&apos;s count could not tell. Check the album on the site first. Send them again anyway?</source>
        <translation>
            <numerusform>%n 张照片可能已在相册中：网站没有回答它们的登记，相册的照片数也无法判断。请先到网站上查看相册。仍然再次发送吗？</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>vlUploadScheduler</name>
    <message>
        <source>It&apos;s uploading image.Do you want cancel uploading?</source>
        <translation>正在上传照片。要取消上传吗？</translation>
    </message>
    <message>
        <source>Please select a photo list!</source>
        <translation>请选择一个相册！</translation>
    </message>
    <message>
        <source>Please select image to upload</source>
        <translation>请选择要上传的照片</translation>
    </message>
    <message>
        <source>The interrupted upload is being finished; this one starts right after.</source>
        <translation>正在完成上次中断的上传，完成后立即开始本次上传。</translation>
    </message>
</context>
</TS>
